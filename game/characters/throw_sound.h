#pragma once
// The sound of a throw goes with the size of what flies: its mass, a thrown fighter being large.
namespace tb {

class ThrowObject;

const char* throwSoundFor(const ThrowObject& thrown);

} // namespace tb
