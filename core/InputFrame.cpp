/*
 * Converts input frames to and from their packed bytes and checks whole recordings. GetByteSize,
 * Write and Read each spell out the same layout, so a change to it has to be made in all three and
 * in MAX_BYTES. ParseReplay calls Read again and again, each time from the offset where the
 * previous frame ended.
 */
#include "core/InputFrame.h"

#include <bit>
#include <cmath>

#include "core/GameException.h"
#include "platform/LittleEndian.h"

namespace {

constexpr std::size_t kMotionBytes = 12;

}  // namespace

std::size_t CInputFrame::GetByteSize() const {
  // One held key and no events give 1 + 2 + 1 + 0 + 1 + 0 + 12 = 17 bytes.
  return 1 + 2 * m_Held.size() + 1 + 2 * m_Keys.size() + 1 + m_Buttons.size() + kMotionBytes;
}

void CInputFrame::Write(std::uint8_t* out) const {
  // Checked before the first byte is written, because each count must fit the single byte that
  // stores it.
  if (m_Held.size() > MAX_HELD || m_Keys.size() > MAX_EVENTS || m_Buttons.size() > MAX_EVENTS)
    THROW_GAME_EXCEPTION("Кадр ввода: слишком много записей");
  *out++ = static_cast<std::uint8_t>(m_Held.size());
  for (const ST_HELD_KEY& held : m_Held) {
    *out++ = held.key;
    *out++ = held.state;
  }
  *out++ = static_cast<std::uint8_t>(m_Keys.size());
  for (const NInput::ST_KEY_TYPE& key : m_Keys) {
    *out++ = key.key;
    *out++ = key.isDown;
  }
  *out++ = static_cast<std::uint8_t>(m_Buttons.size());
  for (const NInput::E_BC_TYPE button : m_Buttons) *out++ = button;
  for (const float value : {m_fDX, m_fDY, m_fWheel}) {
    WriteLE32(out, std::bit_cast<std::uint32_t>(value));
    out += 4;
  }
}

const char* CInputFrame::Read(const std::uint8_t* data, std::size_t size, std::size_t& offset, CInputFrame& frame) {
  std::size_t at = offset;
  // The comparison keeps the unsigned subtraction from wrapping to a huge number when the offset
  // lies past the end.
  const auto left = [&] { return at <= size ? size - at : 0; };

  if (left() < 1) return "кадр обрезан";
  const std::size_t held = data[at++];
  // The extra 1 covers the count byte of the next list, which is then read without a check of its
  // own: 2 held keys need 5 bytes here. No limit is tested, since a byte cannot exceed MAX_HELD.
  if (left() < 2 * held + 1) return "кадр обрезан";
  frame.m_Held.resize(held);
  for (ST_HELD_KEY& key : frame.m_Held) {
    key.key = data[at++];
    key.state = data[at++];
  }

  const std::size_t keys = data[at++];
  if (keys > MAX_EVENTS) return "событий клавиш больше 64";
  if (left() < 2 * keys + 1) return "кадр обрезан";
  frame.m_Keys.resize(keys);
  for (NInput::ST_KEY_TYPE& key : frame.m_Keys) {
    key.key = data[at++];
    key.isDown = data[at++] != 0 ? 1 : 0;
  }

  const std::size_t buttons = data[at++];
  if (buttons > MAX_EVENTS) return "событий кнопок мыши больше 64";
  if (left() < buttons + kMotionBytes) return "кадр обрезан";
  frame.m_Buttons.resize(buttons);
  for (NInput::E_BC_TYPE& button : frame.m_Buttons) {
    const std::uint8_t code = data[at++];
    // BC_NONE itself passes, so a recorded event that was already consumed is accepted.
    if (code > NInput::BC_NONE) return "неизвестное событие кнопки мыши";
    button = static_cast<NInput::E_BC_TYPE>(code);
  }

  for (float* value : {&frame.m_fDX, &frame.m_fDY, &frame.m_fWheel}) {
    *value = std::bit_cast<float>(ReadLE32(data + at));
    at += 4;
    if (!std::isfinite(*value)) return "движение мыши - не число";
  }
  // Reached only when the whole frame is good. After a failure offset still marks the frame's
  // start, which ParseReplay reports, but frame may be partly overwritten.
  offset = at;
  return nullptr;
}

bool CInputFrame::ParseReplay(const std::uint8_t* data, std::size_t size, std::vector<CInputFrame>* frames,
                              std::string& error) {
  if (frames != nullptr) frames->clear();
  if (data == nullptr || size < 4) {
    error = "нет длины записи";
    return false;
  }
  const std::uint32_t length = ReadLE32(data);
  if (length != size - 4) {
    error = "длина записи " + std::to_string(length) + " не равна " + std::to_string(size - 4) + " байтам файла";
    return false;
  }
  CInputFrame frame;
  // A frame takes at least 15 bytes, so each success moves on and the loop ends. A length of 0
  // gives no frames and succeeds; after a fault the frames already read stay in the list.
  for (std::size_t offset = 4; offset < size;) {
    if (const char* fault = Read(data, size, offset, frame)) {
      error = std::string(fault) + " (смещение " + std::to_string(offset) + ")";
      return false;
    }
    if (frames != nullptr) frames->push_back(frame);
  }
  return true;
}
