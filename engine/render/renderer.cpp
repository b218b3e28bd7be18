#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace eng {

ENG_COMPONENT(MeshRenderer, 0);
ENG_COMPONENT(Camera, 0);
ENG_COMPONENT(Light, 0);

Material& Renderer::material() {
    if (!m_instance) m_instance = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    return *m_instance;
}

void Renderer::reflect(ComponentReflector& r) {
    r.field("material", &Renderer::sharedMaterial).field("castShadows", &Renderer::castShadows);
}

void MeshRenderer::reflect(ComponentReflector& r) {
    Renderer::reflect(r);
    r.field("mesh", &MeshRenderer::mesh);
}

Camera* Camera::main() {
    for (Camera* c : World::current().findObjectsOfType<Camera>())
        if (c->isMain) return c;
    return nullptr;
}

void Camera::reflect(ComponentReflector& r) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("isMain", &Camera::isMain)
        .field("skyMaterial", &Camera::skyMaterial)
        .field("clearColor", &Camera::clearColor);
}

Light* Light::main() { return World::current().findObjectOfType<Light>(); }

void Light::reflect(ComponentReflector& r) {
    r.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadowStrength", &Light::shadowStrength);
}

} // namespace eng
