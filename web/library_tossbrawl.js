// The page's answers to the engine, over emscripten's own.
mergeInto(LibraryManager.library, {
  // Canvas pixels per CSS pixel: the device's ratio, at most 2. A phone at 3 would have the
  // renderer fill 2.25 times the pixels for a sharpness its screen barely shows; the browser
  // stretches the canvas over the screen.
  emscripten_get_device_pixel_ratio: function () {
    return Math.min(window.devicePixelRatio || 1, 2);
  },
});
