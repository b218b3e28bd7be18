#pragma once
// Lists of whole numbers saved in the store as text ("1,4,2"): the recent level data records, and
// the lists the shop keeps. Reading never fails: pieces that are not numbers are skipped, with one
// warning for the whole text naming the key it came from, and the rest of the list is kept.
#include <string>
#include <vector>

namespace tb {

std::vector<int> parseSavedIntList(const std::string& text, const char* key);
std::string savedIntListText(const std::vector<int>& list);

} // namespace tb
