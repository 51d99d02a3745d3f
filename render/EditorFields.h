#pragma once
// How the editable world objects fill the editor window while the editor has them
// selected: numbers as "%.2f" into edit boxes, a combo chosen by its text followed by the
// window's own reaction to it (a choice made in code sends no event), and the house and
// town combos from the object's parents. Everything here does nothing without a window.
#include <string>

#include "platform/D3DX9Math.h"
#include "render/EditorControlIds.h"

class CRenderObject3D;
class DrawableBBox;
class iEditorDialog;

namespace nScript {
class Table;
}

class CEditorFields {
 public:
  // The ids of the combos every object panel shares.
  static constexpr int TOWN_COMBO = EC_TOWN_COMBO;
  static constexpr int HOUSE_COMBO = EC_HOUSE_COMBO;
  static constexpr int GROUP_COMBO = EC_GROUP_COMBO;

  // The editor window when the box exists and is selected; null otherwise.
  static iEditorDialog* ForSelected(const DrawableBBox* box);
  // "%.2f" of the value (C locale: a decimal point).
  static std::string Format(float value);
  // The edit box gets the value as "%.2f".
  static void SetNumber(iEditorDialog& dialog, int id, float value);
  // Three edit boxes from firstId on get x, y and z.
  static void SetVector(iEditorDialog& dialog, int firstId, const D3DXVECTOR3& value);
  // The combo's item of that text is chosen, then the window reacts as to a change of it.
  static void Choose(iEditorDialog& dialog, int id, const std::string& text);
  // House combo 320 = the parent's name, town combo 319 = the parent's parent's name, each
  // when that parent exists.
  static void ShowOwners(iEditorDialog& dialog, CRenderObject3D& object);
  // What a panel shows of an entry's field: a string as it is, a number as Lua writes it,
  // anything else (nil, a table, a function, an unbound table) as "". Scripts and the
  // editor's Lua may have put anything there; showing it must not fail.
  static std::string Text(const nScript::Table& table, int index);
  static std::string Text(const nScript::Table& table, const char* key);
  // A number field (0 for anything else).
  static float Number(const nScript::Table& table, int index);
  // The folder the file system gives for a file name, without its '/': the folder of the
  // resource folder's index where the file lies ("" when it is not indexed there, for the
  // archives, which keep no folders, and for a full path on disk).
  static std::string FolderOf(const std::string& file);
  // The combo's item of that text is chosen; an item of it is added first when none has it.
  static void ChooseOrAdd(iEditorDialog& dialog, int id, const std::string& text);
};
