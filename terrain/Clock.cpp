#include "terrain/Clock.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <lua.hpp>

#include "core/GameException.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/SaveLoad.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "terrain/TimeManager.h"

namespace {

constexpr double UINT32_RANGE = 4294967295.0;
// The most minutes one Clock_AddMin may add: a hundred calendar years.
constexpr double MAX_ADD_MINUTES = 100.0 * 360.0 * 24.0 * 60.0;

// A NaN, a negative or a value above max is refused with an error naming the function.
double ClockCheckRange(double value, double max, const char* function) {
  if (!(value >= 0.0 && value <= max))
    THROW_GAME_EXCEPTION(std::string(function) + ": expected a number from 0 to " + std::to_string(max) + ", got " +
                         std::to_string(value));
  return value;
}

// A count from a script, checked as above and truncated.
double ClockCount(double value, double max, const char* function) {
  return std::trunc(ClockCheckRange(value, max, function));
}

CClock* Clock() { return CSingleton<CClock>::Instance(); }

int LuaSetCoefTime(lua_State* L) {
  Clock()->SetCoefficient(static_cast<float>(lua_tonumber(L, 1)), "Clock_SetCoefTime");
  return 0;
}

int LuaAddMin(lua_State* /*L*/) {
  double minutes = 0.0;
  {
    const nScript::TableGet args("Clock_AddMin args", 1, false);
    minutes = ClockCount(static_cast<float>(args[1]), MAX_ADD_MINUTES, "Clock_AddMin");
  }
  Clock()->AddMinutes(static_cast<uint64_t>(minutes));
  CClock::SyncTimeOfDay();
  return 0;
}

int LuaGetHours(lua_State* L) {
  lua_pushnumber(L, Clock()->GetHours());
  return 1;
}

// Clock_CommingTime(day, _, _, hour, minute, second, millisecond): has that time of the
// month come? The second and third arguments take no part.
int LuaCommingTime(lua_State* L) {
  double a[8] = {};
  for (int i : {1, 4, 5, 6, 7}) a[i] = ClockCount(lua_tonumber(L, i), UINT32_RANGE, "Clock_CommingTime");
  lua_pushboolean(L, CClock::TimeMs(a[1], a[4], a[5], a[6], a[7]) <= Clock()->Now());
  return 1;
}

// Clock_CheckTimeWithLength(hour, minute, length): is the clock strictly inside the window
// of length minutes that starts today at hour:minute?
int LuaCheckTimeWithLength(lua_State* L) {
  double hour = 0.0;
  double minute = 0.0;
  double length = 0.0;
  {
    const nScript::TableGet args("Clock_CheckTimeWithLength args", 3, false);
    hour = ClockCount(static_cast<float>(args[1]), UINT32_RANGE, "Clock_CheckTimeWithLength");
    minute = ClockCount(static_cast<float>(args[2]), UINT32_RANGE, "Clock_CheckTimeWithLength");
    length = ClockCount(static_cast<float>(args[3]), UINT32_RANGE, "Clock_CheckTimeWithLength");
  }
  const CClock* clock = Clock();
  const double start = CClock::TimeMs(clock->GetDay(), hour, minute, 0.0, 0.0);
  const double end = CClock::TimeMs(clock->GetDay(), hour, minute + length, 0.0, 0.0);
  const double now = clock->Now();
  lua_pushboolean(L, start < now && now < end);
  return 1;
}

}  // namespace

CClock::CClock() {
  using VariableSaveator::_SaveLoad;
  m_saved = {new _SaveLoad<unsigned int>(&m_nYear, "year"),   new _SaveLoad<unsigned int>(&m_nMonth, "month"),
             new _SaveLoad<unsigned int>(&m_nDay, "day"),     new _SaveLoad<unsigned int>(&m_nHour, "hour"),
             new _SaveLoad<unsigned int>(&m_nMinute, "min"),  new _SaveLoad<unsigned int>(&m_nSecond, "sec"),
             new _SaveLoad<unsigned int>(&m_nMillisecond, "msec")};
}

CClock::~CClock() noexcept(false) {
  for (VariableSaveator::_iSaveLoad* saved : m_saved) delete saved;
}

void CClock::Update(float dt) {
  const double step = static_cast<double>(m_fCoefficient) * static_cast<double>(dt);
  if (!(step >= 1.0)) return;
  AddMilliseconds(step >= static_cast<double>(MAX_STEP_MS) ? MAX_STEP_MS : static_cast<uint64_t>(step));
}

void CClock::Save(nScript::Table& target) {
  nScript::Table time(nScript::Table::ECreate::New);
  for (VariableSaveator::_iSaveLoad* saved : m_saved) saved->Save(time);
  target.SetTable("Time", time);
}

void CClock::ReadSaved(nScript::Table& source, bool keep) {
  uint32_t* const counters[] = {&m_nYear, &m_nMonth, &m_nDay, &m_nHour, &m_nMinute, &m_nSecond, &m_nMillisecond};
  uint32_t before[std::size(counters)];
  for (size_t i = 0; i < std::size(counters); ++i) before[i] = *counters[i];
  try {
    nScript::Table time = source.GetTable("Time");
    for (VariableSaveator::_iSaveLoad* saved : m_saved) saved->Load(time);
    Validate("CClock::Load");
  } catch (...) {
    // A refused saved game leaves the clock as it was.
    for (size_t i = 0; i < std::size(counters); ++i) *counters[i] = before[i];
    throw;
  }
  if (!keep) {
    for (size_t i = 0; i < std::size(counters); ++i) *counters[i] = before[i];
  }
}

void CClock::Check(nScript::Table& source) { ReadSaved(source, false); }

void CClock::Load(nScript::Table& source) {
  ReadSaved(source, true);
  Update(0.0f);
  SyncTimeOfDay();
}

void CClock::RegisterLuaFunctions(lua_State* L) {
  nScript::CLuaGate::Register(L, "Clock_SetCoefTime", CLuaGuard::Call<LuaSetCoefTime>);
  nScript::CLuaGate::Register(L, "Clock_AddMin", CLuaGuard::Call<LuaAddMin>);
  nScript::CLuaGate::Register(L, "Clock_GetHours", CLuaGuard::Call<LuaGetHours>);
  nScript::CLuaGate::Register(L, "Clock_CommingTime", CLuaGuard::Call<LuaCommingTime>);
  nScript::CLuaGate::Register(L, "Clock_CheckTimeWithLength", CLuaGuard::Call<LuaCheckTimeWithLength>);
}

void CClock::SetCoefficient(float coefficient, const char* function) {
  m_fCoefficient = static_cast<float>(ClockCheckRange(coefficient, MAX_COEFFICIENT, function));
}

void CClock::AddMilliseconds(uint64_t n) {
  const uint64_t total = m_nMillisecond + n;
  m_nMillisecond = static_cast<uint32_t>(total % 1000);
  if (total >= 1000) AddSeconds(total / 1000);
}

void CClock::AddSeconds(uint64_t n) {
  const uint64_t total = m_nSecond + n;
  m_nSecond = static_cast<uint32_t>(total % 60);
  if (total >= 60) AddMinutes(total / 60);
}

void CClock::AddMinutes(uint64_t n) {
  const uint64_t total = m_nMinute + n;
  m_nMinute = static_cast<uint32_t>(total % 60);
  if (total >= 60) AddHours(total / 60);
}

void CClock::AddHours(uint64_t n) {
  const uint64_t total = m_nHour + n;
  m_nHour = static_cast<uint32_t>(total % 24);
  if (total >= 24) AddDays(total / 24);
}

void CClock::AddDays(uint64_t n) {
  uint64_t day = m_nDay + n;
  // Month 0 has no days: the first day change only moves into month 1.
  if (m_nMonth == 0 && day > 0) m_nMonth = 1;
  if (day > DAYS_IN_MONTH) {
    const uint64_t months = (day - 1) / DAYS_IN_MONTH;
    day -= months * DAYS_IN_MONTH;
    AddMonths(months);
  }
  m_nDay = static_cast<uint32_t>(day);
}

void CClock::AddMonths(uint64_t n) {
  const uint64_t total = m_nMonth + n;
  if (total <= MONTHS) {
    m_nMonth = static_cast<uint32_t>(total);
    return;
  }
  // Months stay 1 to 12: month 24 is month 12 of the following year, not month 0.
  AddYears((total - 1) / MONTHS);
  m_nMonth = static_cast<uint32_t>((total - 1) % MONTHS + 1);
}

void CClock::AddYears(uint64_t n) {
  const uint64_t total = m_nYear + n;
  if (total > UINT32_MAX) THROW_GAME_EXCEPTION("CClock::AddYears: the year passes " + std::to_string(UINT32_MAX));
  m_nYear = static_cast<uint32_t>(total);
}

void CClock::SetDate(uint32_t day, uint32_t month, uint32_t year) {
  const uint32_t old[] = {m_nDay, m_nMonth, m_nYear};
  m_nDay = day;
  m_nMonth = month;
  m_nYear = year;
  try {
    Validate("CClock::SetDate");
  } catch (...) {
    m_nDay = old[0];
    m_nMonth = old[1];
    m_nYear = old[2];
    throw;
  }
}

void CClock::SetTime(uint32_t hour, uint32_t minute, uint32_t second, uint32_t millisecond) {
  const uint32_t old[] = {m_nHour, m_nMinute, m_nSecond, m_nMillisecond};
  m_nHour = hour;
  m_nMinute = minute;
  m_nSecond = second;
  m_nMillisecond = millisecond;
  try {
    Validate("CClock::SetTime");
  } catch (...) {
    m_nHour = old[0];
    m_nMinute = old[1];
    m_nSecond = old[2];
    m_nMillisecond = old[3];
    throw;
  }
}

double CClock::GetHours() const {
  return m_nHour + 24.0 * (365.0 * m_nYear + m_nDay + 30.0 * (static_cast<double>(m_nMonth) - 1.0));
}

double CClock::TimeMs(double day, double hour, double minute, double second, double millisecond) {
  return millisecond + 1000.0 * second + 60000.0 * minute + 3600000.0 * hour + 86400000.0 * day;
}

std::string CClock::GetDateText() const {
  char text[64];
  std::snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u", m_nDay, m_nMonth, m_nYear, m_nHour, m_nMinute);
  return text;
}

void CClock::Validate(const char* function) const {
  if (m_nMonth > MONTHS || m_nDay > DAYS_IN_MONTH || m_nHour >= 24 || m_nMinute >= 60 || m_nSecond >= 60 ||
      m_nMillisecond >= 1000)
    THROW_GAME_EXCEPTION(std::string(function) + ": the date or time is out of range (" + GetDateText() + ")");
}

void CClock::SyncTimeManager() {
  if (nTime::TimeManager* time = CSingleton<nTime::TimeManager>::m_instance) time->SyncWithClock();
}
