/*
 * Translates between key names and codes from one constant table. Two lookups are built from it on
 * first use: a map from lower-case names for NameToCode and an array indexed by code for
 * CodeToName. The names for either side of a modifier go only into the map, so they can be read
 * from text but have no display name.
 */
#include "core/KeyNames.h"

#include <array>
#include <unordered_map>

#include "core/AsciiLower.h"

namespace {

struct KeyName {
  std::uint8_t code;
  // Points to a string literal, so the pointers copied into the array of Displays stay valid for
  // the whole run.
  const char* display;
};

// Every name a key is known by is its display name in lower case.
constexpr KeyName kKeys[] = {
    {1, "Esc"},          {2, "1"},          {3, "2"},           {4, "3"},           {5, "4"},
    {6, "5"},            {7, "6"},          {8, "7"},           {9, "8"},           {10, "9"},
    {11, "0"},           {12, "-"},         {13, "="},          {14, "BackSpace"},  {15, "Tab"},
    {16, "Q"},           {17, "W"},         {18, "E"},          {19, "R"},          {20, "T"},
    {21, "Y"},           {22, "U"},         {23, "I"},          {24, "O"},          {25, "P"},
    {26, "["},           {27, "]"},         {28, "Enter"},      {29, "LeftCtrl"},   {30, "A"},
    {31, "S"},           {32, "D"},         {33, "F"},          {34, "G"},          {35, "H"},
    {36, "J"},           {37, "K"},         {38, "L"},          {39, ";"},          {40, "'"},
    {41, "`"},           {42, "LeftShift"}, {43, "\\"},         {44, "Z"},          {45, "X"},
    {46, "C"},           {47, "V"},         {48, "B"},          {49, "N"},          {50, "M"},
    {51, ","},           {52, "."},         {53, "/"},          {54, "RightShift"}, {55, "NumPad*"},
    {56, "LeftAlt"},     {57, "Space"},     {58, "CapsLock"},   {59, "F1"},         {60, "F2"},
    {61, "F3"},          {62, "F4"},        {63, "F5"},         {64, "F6"},         {65, "F7"},
    {66, "F8"},          {67, "F9"},        {68, "F10"},        {69, "NumLock"},    {70, "ScrollLock"},
    {71, "NumPad7"},     {72, "NumPad8"},   {73, "NumPad9"},    {74, "NumPad-"},    {75, "NumPad4"},
    {76, "NumPad5"},     {77, "NumPad6"},   {78, "NumPad+"},    {79, "NumPad1"},    {80, "NumPad2"},
    {81, "NumPad3"},     {82, "NumPad0"},   {83, "NumPad."},    {87, "F11"},        {88, "F12"},
    {156, "NumPadEnter"}, {157, "RightCtrl"}, {181, "NumPad/"}, {183, "PrintScreen"}, {184, "RightAlt"},
    {197, "Pause"},      {199, "Home"},     {200, "Up"},        {201, "PgUp"},      {203, "Left"},
    {205, "Right"},      {207, "End"},      {208, "Down"},      {209, "PgDown"},    {210, "Insert"},
    {211, "Delete"},     {219, "LeftWin"},  {220, "RightWin"},  {221, "App"},
};

// The function-local static is built once, at the first call, so a lookup also works while globals
// of other source files are still being constructed.
const std::unordered_map<std::string, std::uint8_t>& Codes() {
  static const std::unordered_map<std::string, std::uint8_t> codes = [] {
    std::unordered_map<std::string, std::uint8_t> map;
    // emplace keeps an existing entry, so names must differ in more than case: of two equal ones
    // the first in kKeys would win here, while for equal codes the last wins in Displays.
    for (const KeyName& key : kKeys) map.emplace(AsciiLower(key.display), key.code);
    // "Shift" gives 243, while "LeftShift" comes from the table and gives 42.
    map.emplace("shift", KEY_ANY_SHIFT);
    map.emplace("ctrl", KEY_ANY_CTRL);
    map.emplace("alt", KEY_ANY_ALT);
    return map;
  }();
  return codes;
}

const std::array<const char*, 256>& Displays() {
  static const std::array<const char*, 256> displays = [] {
    // The braces set all entries to null, which is how CodeToName recognises a code without a
    // name.
    std::array<const char*, 256> table{};
    for (const KeyName& key : kKeys) table[key.code] = key.display;
    return table;
  }();
  return displays;
}

}  // namespace

std::uint8_t CKeyNames::NameToCode(std::string name) {
  // "F10" is looked up as "f10" and gives 68. An empty name is not in the map and gives
  // KEY_UNKNOWN.
  const auto found = Codes().find(AsciiLower(std::move(name)));
  return found != Codes().end() ? found->second : KEY_UNKNOWN;
}

std::string CKeyNames::CodeToName(unsigned code) {
  // The mask keeps the index within the 256 entries: 284 becomes 28, "Enter".
  const char* display = Displays()[code & 0xFF];
  // A std::string must not be built from a null pointer, hence the empty literal.
  return display != nullptr ? display : "";
}
