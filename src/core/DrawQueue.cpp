#include "core/DrawQueue.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "GameObject.h"
#include "components/CameraComponent.h"
#include "components/MeshComponent.h"
#include "core/FluorescentMaterial.h"
#include "core/Lights.h"
#include "core/Mesh.h"
#include "core/TransparencyMaterial.h"

namespace orv::drawqueue {

namespace {

struct Draw {
    GameObject* owner;
    MeshComponent* component;
    AbstractMaterial* material;
    // A fluorescent material's glow as it was when the draw was queued: a fluorescent light
    // component placed after the mesh component changes it for the next pass, not this one.
    glm::vec4 glow{0.0f};
    float selectionMult = 0.0f, reactionMult = 0.0f;
    bool translucent = false;
    float distance = 0.0f;  // from the camera to the box's centre, squared
};

bool collecting = false;
// Kept between passes so its storage is reused.
std::vector<Draw> draws;

// Draws one queued mesh with its snapshot, told which lights cannot reach it.
void issue(Draw& d, CameraComponent* camera, uint32_t unreached) {
    auto* fluorescent = dynamic_cast<FluorescentMaterial*>(d.material);
    glm::vec4 glow;
    float selection = 0.0f, reaction = 0.0f;
    if (fluorescent != nullptr) {
        glow = fluorescent->_glow;
        selection = fluorescent->_selectionMult;
        reaction = fluorescent->_reactionMult;
        fluorescent->_glow = d.glow;
        fluorescent->_selectionMult = d.selectionMult;
        fluorescent->_reactionMult = d.reactionMult;
    }
    drawUnreachedLights = unreached;
    d.material->render(d.component, camera);
    drawUnreachedLights = 0;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (fluorescent != nullptr) {
        fluorescent->_glow = glow;
        fluorescent->_selectionMult = selection;
        fluorescent->_reactionMult = reaction;
    }
}

}  // namespace

void begin() {
    draws.clear();
    collecting = true;
}

bool queue(MeshComponent* component) {
    if (!collecting) return false;
    Draw d{component->_owner, component, component->_material};
    if (auto* fluorescent = dynamic_cast<FluorescentMaterial*>(d.material)) {
        d.glow = fluorescent->_glow;
        d.selectionMult = fluorescent->_selectionMult;
        d.reactionMult = fluorescent->_reactionMult;
    }
    d.translucent = dynamic_cast<TransparencyMaterial*>(d.material) != nullptr;
    draws.push_back(d);
    return true;
}

bool outsideView(const glm::mat4& mvp, const std::array<glm::vec3, 8>& corners) {
    glm::vec4 clip[8];
    for (int i = 0; i < 8; ++i) clip[i] = mvp * glm::vec4(corners[i], 1.0f);
    // Planes -w <= x, y, z <= w: the box is outside when all its corners lie beyond one of them.
    for (int axis = 0; axis < 3; ++axis) {
        bool allBelow = true, allAbove = true;
        for (const glm::vec4& c : clip) {
            allBelow = allBelow && c[axis] < -c.w;
            allAbove = allAbove && c[axis] > c.w;
        }
        if (allBelow || allAbove) return true;
    }
    return false;
}

uint32_t lightsNotReaching(const glm::vec3& lo, const glm::vec3& hi) {
    uint32_t unreached = 0;
    for (int32_t j = 0; j < lightsInBlock(); ++j) {
        const LightData& light = lightBlockData[j];
        glm::vec3 p(light.position[0], light.position[1], light.position[2]);
        float radius = light.color[3];
        // The nearest point of the box to the light; at or beyond the radius the light's
        // measure is 0 everywhere on the mesh.
        glm::vec3 d = p - glm::clamp(p, lo, hi);
        if (!(radius > 0.0f) || glm::dot(d, d) >= radius * radius) unreached |= 1u << j;
    }
    return unreached;
}

void flush(CameraComponent* camera) {
    collecting = false;
    if (camera == nullptr) {
        draws.clear();
        return;
    }
    const glm::mat4 viewProjection = camera->_projection * camera->_view;
    const glm::vec3 eye = glm::vec3(glm::inverse(camera->_view)[3]);
    std::vector<std::pair<Draw*, uint32_t>> issued;
    issued.reserve(draws.size());
    for (Draw& d : draws) {
        // Components removed by a script during the traversal are gone; objects are freed only
        // in the deletion phase, so the owner may still be asked.
        if (!GameObject::isLive(d.owner) || !d.owner->_components.contains(d.component)) continue;
        const Mesh* mesh = d.component->_mesh;
        if (mesh == nullptr || d.material == nullptr) continue;
        const glm::mat4& model = d.owner->_worldTransform;
        if (d.material->_drawnOnce && outsideView(viewProjection * model, mesh->_boundingBox)) continue;
        d.material->_drawnOnce = true;
        glm::vec3 lo(model * glm::vec4(mesh->_boundingBox[0], 1.0f)), hi = lo;
        for (const glm::vec3& corner : mesh->_boundingBox) {
            glm::vec3 w(model * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        glm::vec3 toCentre = (lo + hi) * 0.5f - eye;
        d.distance = glm::dot(toCentre, toCentre);
        issued.emplace_back(&d, lightsNotReaching(lo, hi));
    }
    // Opaque first, nearest first (a stable sort keeps scene order among equals); translucent
    // after them in scene order, blended over what is already there.
    std::stable_sort(issued.begin(), issued.end(), [](const auto& a, const auto& b) {
        if (a.first->translucent != b.first->translucent) return !a.first->translucent;
        return !a.first->translucent && a.first->distance < b.first->distance;
    });
    for (auto& [d, unreached] : issued) issue(*d, camera, unreached);
    draws.clear();
}

}  // namespace orv::drawqueue
