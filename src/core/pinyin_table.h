#pragma once
// The generated pinyin table (made at build time, see tools/pinyin_gen).
// Table is indexed by a GBK double-byte code:
//   (lead - 0x81) * 191 + (trail - 0x40), lead 0x81..0xFE, trail 0x40..0xFE;
// each cell holds a syllable number (index into Syllables), 0 for none.
namespace pinyin_data {
extern const int Filled_Cells;
extern const char* const Syllables[527];
extern const unsigned short Table[24066];
} // namespace pinyin_data
