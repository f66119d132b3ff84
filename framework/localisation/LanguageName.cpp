/*
 * Maps a language to its table code; a cast number such as 7 falls past the switch to the empty
 * string.
 */
#include "framework/localisation/LanguageName.h"

namespace ZOLT {

std::string LanguageNameText(LanguageName l) {
    switch (l) {
    case LanguageName::EN: return "EN";
    case LanguageName::PO: return "PO";
    case LanguageName::HI: return "HI";
    case LanguageName::SP: return "SP";
    }
    return "";
}

} // namespace ZOLT
