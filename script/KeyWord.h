#pragma once
// One record of the world configuration (CReadCfg): it reads one part of the configuration,
// from the Lua table WorldLevel or, for the older records, from a keyword data file
// through the scanner.
class CKeyWord {
 public:
  virtual ~CKeyWord() = default;
  virtual void Read() = 0;

  // The token code last read by a scanner-based Read; the Lua-based ones leave it alone.
  int m_nLastToken = 0;
};
