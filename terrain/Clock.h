#pragma once
// The game's calendar and clock: the date and time of the game world, advanced every frame
// by the frame time times a speed coefficient (game milliseconds per real millisecond; at
// 60 one real second is one game minute), saved with the game under "Time" and offered to
// the scripts as the Lua globals Clock_*.
//
// Months run 1 to 12 and days 1 to 30 once the calendar has moved; month 0 and day 0 exist
// only before the first day change or until a date is set. Every carry takes the quotient
// before the remainder, so no overflow of a counter is lost. Values from scripts and saved
// games that a counter cannot hold (negative, NaN, huge) are refused, and one frame's step
// is bounded to a game day.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "script/Serializable.h"
#include "script/iSaveLoad.h"

struct lua_State;

class CClock : public CUpdateObject, public CSingleton<CClock>, public Serializable {
 public:
  static constexpr uint32_t MONTHS = 12;
  static constexpr uint32_t DAYS_IN_MONTH = 30;
  // The longest advance of one Update: a game day.
  static constexpr uint64_t MAX_STEP_MS = 86'400'000;
  static constexpr float MAX_COEFFICIENT = 1.0e6f;

  CClock();
  ~CClock() noexcept(false) override;
  CClock(const CClock&) = delete;
  CClock& operator=(const CClock&) = delete;

  // Advances by (coefficient x dt) milliseconds, the fraction dropped. A negative or NaN
  // product advances nothing; a larger one than MAX_STEP_MS advances MAX_STEP_MS.
  void Update(float dt) override;

  void Save(nScript::Table& target) override;
  void Load(nScript::Table& source) override;
  void Check(nScript::Table& source) override;

  // Registers the Lua globals Clock_SetCoefTime, Clock_AddMin, Clock_GetHours,
  // Clock_CommingTime and Clock_CheckTimeWithLength. They work on the clock instance.
  static void RegisterLuaFunctions(lua_State* L);

  // Makes the time of day follow the clock after the clock jumps (a script adds minutes, a
  // saved game is loaded): calls s_testSeamSyncTimeOfDay.
  static void SyncTimeOfDay() { s_testSeamSyncTimeOfDay(); }
  // The time of day's TimeManager::SyncWithClock, when a time of day exists.
  static void SyncTimeManager();
  // Test seam: what SyncTimeOfDay calls; production code never sets it, so it stays
  // SyncTimeManager. Tests count the syncs through it and set it back.
  static inline void (*s_testSeamSyncTimeOfDay)() = &SyncTimeManager;

  // Throws, naming the function, unless the coefficient lies in [0, MAX_COEFFICIENT].
  void SetCoefficient(float coefficient, const char* function = "CClock::SetCoefficient");
  float GetCoefficient() const { return m_fCoefficient; }

  void AddMilliseconds(uint64_t n);
  void AddSeconds(uint64_t n);
  void AddMinutes(uint64_t n);
  void AddHours(uint64_t n);
  void AddDays(uint64_t n);
  void AddMonths(uint64_t n);
  void AddYears(uint64_t n);

  // Set the date or the time at once; values a counter cannot hold in its range throw.
  void SetDate(uint32_t day, uint32_t month, uint32_t year);
  void SetTime(uint32_t hour, uint32_t minute, uint32_t second, uint32_t millisecond);

  uint32_t GetYear() const { return m_nYear; }
  uint32_t GetMonth() const { return m_nMonth; }
  uint32_t GetDay() const { return m_nDay; }
  uint32_t GetHour() const { return m_nHour; }
  uint32_t GetMinute() const { return m_nMinute; }
  uint32_t GetSecond() const { return m_nSecond; }
  uint32_t GetMillisecond() const { return m_nMillisecond; }

  // hour + 24 x (365 x year + day + 30 x (month - 1)): the scripts count 365-day years here
  // although the calendar has 360-day years.
  double GetHours() const;
  // The time within the month in milliseconds: month and year take no part.
  double Now() const { return TimeMs(m_nDay, m_nHour, m_nMinute, m_nSecond, m_nMillisecond); }
  static double TimeMs(double day, double hour, double minute, double second, double millisecond);
  // "dd/mm/yy hh:mm" of day, month, year, hour and minute.
  std::string GetDateText() const;

 private:
  void Validate(const char* function) const;
  // Reads the saved time into the counters, checked; keeps it only when asked to. A refused
  // time leaves the counters as they were.
  void ReadSaved(nScript::Table& source, bool keep);

  uint32_t m_nYear = 0;
  uint32_t m_nMonth = 0;
  uint32_t m_nDay = 0;
  uint32_t m_nHour = 0;
  uint32_t m_nMinute = 0;
  uint32_t m_nSecond = 0;
  uint32_t m_nMillisecond = 0;
  float m_fCoefficient = 60.0f;
  std::vector<VariableSaveator::_iSaveLoad*> m_saved;
};
