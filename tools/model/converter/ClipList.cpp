/*
 * Formats clips as text, one line each, and saves that text in one write; Write gets its content
 * from Text.
 */
#include "tools/model/converter/ClipList.h"

#include <cctype>
#include <fstream>

#include "tools/model/converter/ModelError.h"

std::string CClipList::Text(const std::vector<ST_CLIP>& clips) {
  std::string text;
  for (const ST_CLIP& clip : clips) {
    std::string name = clip.m_sName;
    for (char& c : name) {
      if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    }
    // "Walk Fast" over frames 0 to 29 gives "Walk_Fast 0 29": without blanks in the name, the
    // fields stay separable.
    text += name + " " + std::to_string(clip.m_nFirst) + " " + std::to_string(clip.m_nLast) + "\n";
  }
  return text;
}

void CClipList::Write(const std::string& path, const std::vector<ST_CLIP>& clips) {
  std::ofstream out(path, std::ios::binary);
  const std::string text = Text(clips);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // An open or a write that failed has already marked the stream, so this one test reports it too.
  if (!out.flush()) throw CModelError(path + ": cannot write the clip list");
}
