#pragma once
// Turns the interface's draw list (canvases, images, texts) and the advert service's screens into
// the 2D quads of a DrawList. Texts are drawn from a glyph atlas rasterised on demand at the
// size they appear on screen.
#include "engine/render/draw_list.h"

namespace eng {

class EventSystem;
class Font;
struct TextLayout;
class AdMediation;

void appendInterface(EventSystem& ui, DrawList& out);
// Text laid out in screen pixels (layoutText over a screen rectangle), from the glyph atlas.
void appendLaidOutText(const Font& font, const TextLayout& layout, Color color, DrawList& out);
// The full-screen advert in progress (a dimmed page with a countdown and a close control) and
// the banner when it is shown.
void appendAdverts(const AdMediation& ads, DrawList& out);
// Where the full-screen advert's close control is on a screen of this size (pixels).
Rect advertCloseRect(int width, int height);
// Where its countdown of whole seconds left is (the mirror of the close control).
Rect advertCountdownRect(int width, int height);

} // namespace eng
