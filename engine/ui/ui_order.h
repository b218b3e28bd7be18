#pragma once
// Interface components run their hooks before the game's, so canvases are registered and
// buttons are ready when screens look them up.
namespace eng {
inline constexpr int kUiExecutionOrder = -100;
}
