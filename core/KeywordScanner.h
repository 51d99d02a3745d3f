#pragma once
// The tokenizer of the keyword data files: text in which records are introduced by "#"
// keywords and hold words, quoted strings and numbers between braces. There is one scanner
// in the process, with global state: a reader opens its file into g_KeywordFile, hands the
// scanner its size through g_nKeywordBytesLeft and calls yylex until it returns TK_END
// (CKeywordFile does all of this). Each call returns a token code and leaves a word's text
// in g_szKeywordText or a number's value in g_fKeywordNumber.
//
// Tokens, the longest match winning at every position:
//   "{" "}"; a word: a letter, then letters, digits and "."; a number: an optional "-",
//   then digits, or digits "." digits with an optional "f" (read with "." as the decimal
//   point whatever the locale); a quoted string (no escapes; TAB, LF and CR left out; it
//   ends at the closing quote, a zero byte or the end of the input); one of the keywords
//   below. "//" comments to the end of the line and "/*" comments are skipped, and so is
//   every other byte. Letters are A-Z, a-z, "_<=>|" and the bytes 0xC0-0xFF (code page 1251).
//   The input hook lower-cases the letters after each "#", so keywords match in any case.
//
// Bounds: the text of a word or string longer than 4095 bytes is cut to its first 4095
// bytes (the rest of the token is still consumed); the scanner reads no more than the bytes
// it was told of, and the end of the input always ends the scan, also inside a string or a
// comment.
#include <cstdio>
#include <string>

#include "core/GameFile.h"
#include "core/KeywordBuffer.h"

enum E_KEYWORD_TOKEN {
  TK_END = 0,
  TK_LBRACE = 258,
  TK_RBRACE = 259,
  TK_WORD = 260,
  TK_NUMBER = 261,
  TK_CLASSES = 262,
  TK_CAMERASPEED = 263,
  TK_HEROSPEED = 264,
  TK_CONTINENT = 265,
  TK_WATER = 266,
  TK_GRASS = 267,
  TK_FOREST = 268,
  TK_SUBFOREST = 269,
  TK_TREES = 270,
  TK_TREESPROPERTIES = 271,
  TK_TREESSET = 272,
  TK_OBJECTS = 273,
  TK_ICONS = 274,
  TK_FLARES = 275,
  TK_ENEMIES = 276,
  TK_ENEMYARMY = 277,
  TK_HEROPOS = 278,
  TK_HOUSES = 279,
  TK_GEXRADIUS = 280,
  TK_CREATURE = 281,
  TK_TYPE = 282,
  TK_LEVEL = 283,
  TK_VIEWDIST = 284,
  TK_QNGEX = 285,
  TK_HEALTH = 286,
  TK_RECOVERY = 287,
  TK_ATTACKVALUE = 288,
  TK_DEFENSEVALUE = 289,
  TK_DAMAGE = 290,
  TK_SPEED = 291,
  TK_MOVEDIST = 292,
  TK_SHOOT = 293,
  TK_RANGE = 294,
  TK_SPECIAL = 295,
  TK_COST = 296,
  TK_PAYMENT = 297,
  TK_ANIMATION = 298,
  TK_WAITWORLD = 299,
  TK_WAITTACTICAL = 300,
  TK_MOVEWORLD = 301,
  TK_MOVETACTICAL = 302,
  TK_ROTKEY = 303,
  TK_ATTACK = 304,
  TK_DEFENSE = 305,
  TK_DEATH = 306,
  TK_HERO = 307,
  TK_STEP = 308,
  TK_STEPSIDE = 309,
  TK_WALKBACK = 310,
  TK_ROTATE = 311,
  TK_ROTATELEFT = 312,
  TK_ANGLEINCRLEFT = 313,
  TK_ROTATERIGHT = 314,
  TK_ANGLEINCRRIGHT = 315,
  TK_ROTATEPI = 316,
  TK_CASTFIRE = 317,
  TK_CASTWATER = 318,
  TK_CASTEARTH = 319,
  TK_CASTAIR = 320,
  TK_SCENE = 321,
  TK_BACKGROUND = 322,
  TK_BUTTONSMASK = 323,
  TK_BUTTONSALPHA = 324,
  TK_IMAGES = 325,
  TK_TEXT = 326,
  TK_MASK = 327,
  TK_CURSORS = 328,
  TK_UNITWINDOW = 329,
  TK_INSCRIPTION = 330,
  TK_DELAY = 331,
  TK_PLACES = 332,
  TK_UNITWINDOWCAMERA = 333,
  TK_NPC = 334,
  TK_ACTION = 335,
  TK_TALK = 336,
  TK_MOVE = 337,
  TK_CASTLES = 338,
  TK_CASTLE = 339,
  TK_TEXTURE = 340,
};

// The keyword of a code ("#cursors" for TK_CURSORS); null for codes that are no keyword.
const char* KeywordName(int token);

constexpr int KEYWORD_TEXT_SIZE = 4096;
// The zero-terminated text of the last TK_WORD; other tokens leave it unchanged.
extern char g_szKeywordText[KEYWORD_TEXT_SIZE];
// The value of the last TK_NUMBER; other tokens leave it unchanged.
extern float g_fKeywordNumber;
// The one file the scanner reads from.
extern CGameFile g_KeywordFile;
// The bytes of the input not yet handed to the scanner.
extern int g_nKeywordBytesLeft;
// The line (from 1) on which the last token began; at the end of the input, the last line.
extern int g_nKeywordLine;

// The next token code; TK_END at the end of the input and on every call after it until new
// input is supplied.
int yylex();
// Makes the input buffer when there is none and empties the current one, so that scanning
// starts afresh; from then on that buffer is refilled through the hook, also one that was
// made over given bytes. The stream only names the buffer's owner.
void yyrestart(std::FILE* stream);
// The next raw byte of the input (0..255); -1 at the end of the input.
int yyinput();
// The input hook: hands the scanner at most maxSize of the bytes left (buffer must hold
// maxSize + 1 bytes: a zero follows them), lower-cases each run of ASCII letters that
// directly follows a "#" and returns the count; 0 at the end. Reads stop early, ending the
// input, when the file holds fewer bytes than it was said to.
int KeywordInput(char* buffer, int maxSize);
// Asked at the end of the input whether to stop: always 1 (one file per scan).
int KeywordWrap();

// Starts a scan of g_KeywordFile, which the caller has opened: the scanner is emptied, the
// line count restarts and the file's size becomes the bytes left.
void KeywordScanFile();
// Starts a scan of bytes in memory, handed out by the input hook exactly as a file of the
// same content would be (same pieces, same keyword folding); name stands for the file's
// name in messages. The bytes must stay alive until the scan has reached TK_END or another
// scan starts. Tests and fuzz targets drive the scanner this way.
void KeywordScanMemory(const char* bytes, int length, const std::string& name = "<memory>");
// The name of the file (or memory) the last scan started on.
const std::string& KeywordSourceName();

// Writes the message and a newline to the standard error stream and ends the process with
// code 2: the buffer machinery cannot go on (out of memory; a token outgrows a buffer over
// the caller's memory, or the int range).
[[noreturn]] void KeywordFatal(const char* message);

// Buffer operations. The buffers that yy_scan_* make are current from then on and, until
// yyrestart, are not refilled through the hook; the one yy_create_buffer makes is.
using YY_BUFFER_STATE = CKeywordBuffer*;
// A new buffer with room for size bytes, refilled through the hook.
YY_BUFFER_STATE yy_create_buffer(std::FILE* stream, int size);
// A buffer over size bytes of the caller's memory whose last two bytes are 0 (the input is
// the bytes before them); null when they are not, or when size is less than 2.
YY_BUFFER_STATE yy_scan_buffer(char* base, int size);
// A buffer over a copy of length bytes; null when length is negative or bytes is null.
YY_BUFFER_STATE yy_scan_bytes(const char* bytes, int length);
// A buffer over a copy of the zero-terminated text.
YY_BUFFER_STATE yy_scan_string(const char* text);
// Frees a buffer (and its memory when it owns it); deleting the current buffer leaves none.
void yy_delete_buffer(YY_BUFFER_STATE buffer);
// Makes the buffer current; the old one keeps its position.
void yy_switch_to_buffer(YY_BUFFER_STATE buffer);
// Empties the buffer.
void yy_flush_buffer(YY_BUFFER_STATE buffer);
