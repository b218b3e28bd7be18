#pragma once
// What the player needs from a content directory, checked in full before a run writes anything and
// by `tossbrawl validate`: every layer, template, scene and asset file loads, the services file
// applies, and the start scene exists.
#include <string>
#include <vector>

bool checkContent(const std::string& dir, const std::string& startScene, std::vector<std::string>& errors);
