#pragma once
// The four languages of the game; the enumerator names are the codes of the translation table.
#include <string>

namespace ZOLT {

enum class LanguageName : int { EN = 0, PO = 1, HI = 2, SP = 3 };

/// "EN", "PO", "HI" or "SP"; "" for a value outside the four (such a language has no texts).
std::string LanguageNameText(LanguageName l);

} // namespace ZOLT
