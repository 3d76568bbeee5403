/*
 * Holds the fixed customer name table and answers two lookups on it: by index, with a bounds
 * check, and by searching a banner text for the first name it contains. The table is a constant
 * array of views into string literals, so every view handed out stays valid for the whole run of
 * the program.
 */
#include "updater/app/CustomerNames.h"

namespace overta {

namespace {

// All 179 slots are given explicitly, so aggregate initialisation leaves no entry as an empty
// view.
constexpr std::array<std::string_view, kCustomerCount> kCustomerNames{{
    kMakerName, kMakerName,
    "STEMIVION", "PLEINADIKA", "TEDONAR", "KAKARKUN", "DRUSTITHAR", "STINIKA",
    "STERKION", "QUAUTHANT", "THAURETH", "DUNOARKYS", "ZOATHUN", "DROANAMA",
    "KEIBRORNIX", "POANORA", "STUSKAR", "FOZEISIUM", "STAUGUTHEX", "TRAURION",
    "THYVUN", "DODROALTUN", "DRARKIUM", "NANVESKA", "DROAMETH", "SAURINDEX",
    "LESKENT", "GAURNANT", "THYXANT", "THORNANT", "JOSETH", "BARNENT",
    "GRAUMA", "GRAUNESELL", "GROARKEX", "VAURNARA", "DREIRNIKA", "JEIGEIRNO",
    "QUEISKARA", "QUIRKETH", "JENINDIUM", "SIVIKA", "JAUKLYVIUM", "QUYVIUM",
    "RETRARNIUM", "STAXETH", "BREDRYLANT", "SOANDEX", "DOAXIKA", "QUYNDETH",
    "KYDENT", "LEDOVARA", "FOATHISKA", "ZOKEVETH", "GEINDUN", "GRAUXARA",
    "BAUNDYS", "BEIXIX", "KLITAR", "ZUVIUM", "BRISOASKO", "PLETHEX",
    "BAUNDAR", "KLILANT", "LUGULORA", "SOTHRANIK", "BRALIKA", "KOANAR",
    "STEINDIX", "KAUSIUM", "VUNATIUM", "PLILARA", "PYLTIX", "KLOAHULYS",
    "STAUSION", "PELOXORA", "THARUNDIKA", "TADUTARA", "DYTIUM", "HEIRNO",
    "HYRITHIUM", "VEISKIUM", "THYRKEX", "VAUTONEX", "DREITYS", "VALTANT",
    "BOARNARA", "SYVELMARA", "RURNARA", "KLESKIKA", "LYTHYS", "THEDIKA",
    "DOALIX", "GRESOATHUN", "FYTHELL", "KOADETH", "PEDIKA", "PEJUTHA",
    "NEIRNENT", "KLELIX", "FOTHAR", "GRAURNAR", "THEIDIKA", "BREIMIUM",
    "LUTHENT", "VIKUMUN", "DONDETH", "QUAURNYS", "STESTOSARA", "MOXENT",
    "GRASKAR", "THAJYSUN", "SYRURKA", "VONENT", "PEILTYS", "FYQUOASELL",
    "THAZETYS", "LILTENT", "PLENARA", "TRATOVENT", "MOBYTHYS", "PLURYSANT",
    "BRASETH", "NEISEX", "JYNIKA", "KUGRURNIKA", "THUNETH", "KOAVION",
    "TRIFEILIKA", "JENORA", "ZEIGYSKYS", "DUNAUMORA", "DAUVELL", "LEINION",
    "BROABEISUN", "DATHIKA", "TRAUXENT", "KELASKARA", "ROARNUN", "JUPLOARETH",
    "HIRKANT", "MOAXARA", "BROAPISAR", "STYXORA", "QUOHOARANT", "JYTELL",
    "KOJUSYS", "FUDIKA", "PUSANT", "BRONADIX", "TRODARA", "GOARKENT",
    "NAUZANA", "JOFASENT", "LEBAUVA", "GRARNETH", "DEINUN", "FYNORA",
    "KLEITHIX", "BRUSKA", "BAULTIKA", "PLETARA", "GEGIXIX", "DREIMIKA",
    "BROAXION", "VEINORA", "KEIRKIKA", "JOGEIXELL", "BRYTION", "VULTAR",
    "QUILVESKA", "ROASYS", "THOATORA", "PENVORIUM", "NERNYS", "JAUZALIUM",
    "THYNION", "PILARA", "JESIUM",
}};

}  // namespace

// Returns a reference to the static table itself, so callers iterate it without copying.
const std::array<std::string_view, kCustomerCount>& CustomerNames() {
    return kCustomerNames;
}

std::string_view CustomerName(int index) {
    // Example: a header value of 179 or 0xFFFF falls outside 0..178 and yields an empty view
    // instead of reading past the array.
    if (index < 0 || static_cast<std::size_t>(index) >= kCustomerCount) {
        return {};
    }
    return kCustomerNames[static_cast<std::size_t>(index)];
}

// Searches in table order and returns on the first hit, so when a banner contains several names
// the lowest index wins.
int FindBannerCustomer(std::string_view banner) {
    for (std::size_t index = 0; index < kCustomerCount; ++index) {
        const std::string_view name = kCustomerNames[index];
        // An empty view is found at position 0 of any text, so without the emptiness test it would
        // match every banner. Indexes 0 and 1 hold the same name, so the search stops at 0 and
        // never returns 1.
        if (!name.empty() && banner.find(name) != std::string_view::npos) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace overta
