// An OpenGL 3.3 core context with no display and no window system: Mesa's surfaceless EGL
// platform (llvmpipe when there is no GPU). Frames live in the renderer's own framebuffers.
#include "engine/render/leak_scope.h"
#include "engine/render/render_surface.h"
#include <epoxy/egl.h>

namespace eng {
namespace {

class EglOffscreen : public RenderSurface {
public:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;

    // The context is released before it is destroyed, because EGL only marks a current context for
    // deletion. The display goes last, as the context belongs to it.
    ~EglOffscreen() override {
        if (display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        eglTerminate(display);
    }
    bool makeCurrent() override {
        if (eglGetCurrentContext() == context) return true;
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    }
    // There is no window to measure, so the arguments are left untouched.
    bool drawableSize(int&, int&) const override { return false; }
    void present() override {}
};

// Both strings are padded with spaces so that only whole names match, not a name that is the start
// of a longer one. A null list has no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    std::string s = std::string(" ") + list + " ";
    return s.find(std::string(" ") + name + " ") != std::string::npos;
}

} // namespace

std::unique_ptr<RenderSurface> createOffscreenSurface(std::string& error) {
    DriverAllocationScope driverStartup;
    // Asking without a display gives the client extensions, which must be known before a platform
    // display can be requested.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExt, "EGL_MESA_platform_surfaceless") ||
        !hasExtension(clientExt, "EGL_EXT_platform_base")) {
        error = "EGL has no surfaceless platform (install Mesa's libegl-mesa0)";
        return nullptr;
    }
    auto s = std::make_unique<EglOffscreen>();
    s->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (s->display == EGL_NO_DISPLAY || !eglInitialize(s->display, &major, &minor)) {
        error = "EGL surfaceless display cannot start (error 0x" + std::to_string(eglGetError()) + ")";
        // Keeps the destructor from terminating a display that did not start.
        s->display = EGL_NO_DISPLAY;
        return nullptr;
    }
    // EGL creates OpenGL ES contexts by default, so desktop OpenGL must be chosen before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL cannot bind desktop OpenGL";
        return nullptr;
    }
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION,
                            3,
                            EGL_CONTEXT_MINOR_VERSION,
                            3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                            EGL_NONE};
    // No config: the context only ever draws into framebuffer objects.
    s->context = eglCreateContext(s->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    // From here on an early return destroys `s`, which also shuts the display down.
    if (s->context == EGL_NO_CONTEXT) {
        error = "EGL cannot create an OpenGL 3.3 core context (error " + std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    if (!s->makeCurrent()) {
        error = "EGL cannot make the offscreen context current";
        return nullptr;
    }
    return s;
}

} // namespace eng
