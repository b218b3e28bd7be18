#pragma once
// The balance report's picture: win rate per level as bars, mean time to end as a line, each
// layout's mechanics under its bar.
#include "balance.h"
#include <string>
#include <vector>

// Writes the chart as a PNG. False with `why` when it cannot be written.
bool writeBalanceChart(const std::vector<BalanceRow>& rows, int seeds, const std::string& file, std::string& why);
