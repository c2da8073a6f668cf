#include "core/DrawQueue.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "GameObject.h"
#include "core/AbstractMaterial.h"
#include "components/CameraComponent.h"
#include "components/LightComponent.h"
#include "components/MeshComponent.h"
#include "core/FluorescentMaterial.h"
#include "core/Lights.h"
#include "core/Mesh.h"
#include "core/TransparencyMaterial.h"

namespace orv::drawqueue {

namespace {

struct Draw {
    MeshComponent* component = nullptr;
    AbstractMaterial* material = nullptr;
    // The mesh and the model matrix as they were when the component was reached in the traversal:
    // an object moved (or a mesh swapped) later in the pass, by a later script's "onrender", shows
    // from the next frame on, as if the draw had been made at once. The pass adds the lights
    // that cannot reach the mesh.
    AbstractMaterial::QueuedDraw snapshot;
    // A fluorescent material's glow as it was when the draw was queued: a fluorescent light
    // component placed after the mesh component changes it for the next pass, not this one.
    glm::vec4 glow{0.0f};
    float selectionMult = 0.0f, reactionMult = 0.0f;
    bool translucent = false;
    // The lights of the moment the draw was queued (an index into lightSets).
    uint32_t lightSet = 0;
};

// The lights block as it stood at one moment of the pass: which lights were in it, in block
// order, and their records. The pass starts with the block it uploaded; a light made, switched
// on or off or destroyed by a script's "onrender" starts a new set, so draws queued before the
// change are issued with the lights of their moment, as their world matrix is, and draws queued
// after it with the new ones. A light that stays keeps the record it had at the start of the
// pass; a light that joins gets its record when it joins.
struct LightSet {
    uint32_t changes = 0;  // activeLightsChanges when the set was taken
    int32_t count = 0;
    const LightComponent* lights[kMaxLights] = {};
    LightData records[kMaxLights] = {};
};

bool collecting = false;
// Kept between passes so their storage is reused.
std::vector<Draw> draws;
std::vector<Draw*> order;
std::vector<LightSet> lightSets;
std::size_t lightSetsInUse = 0;
// Whether a draw has been queued with the newest set.
bool newestTaken = false;

// The set the draws queued now belong to: the newest, or a new one when the active lights have
// changed since it was taken. The CPU copy of the block follows, so the code that measures light
// on the CPU (a fluorescent light later in the walk, the mannequins in the next frame) reads
// the records of the lights that are active now.
uint32_t currentLightSet() {
    const std::size_t newest = lightSetsInUse - 1;
    if (lightSets[newest].changes == activeLightsChanges) return static_cast<uint32_t>(newest);
    const LightSet& before = lightSets[newest];
    LightSet now;
    now.changes = activeLightsChanges;
    now.count = std::min<int32_t>(lightsInBlock(), static_cast<int32_t>(activeLights.size()));
    for (int32_t j = 0; j < now.count; ++j) {
        const LightComponent* light = activeLights[static_cast<std::size_t>(j)];
        now.lights[j] = light;
        const LightComponent* const* end = before.lights + before.count;
        const LightComponent* const* kept = std::find(before.lights, end, light);
        if (kept != end) {
            now.records[j] = before.records[kept - before.lights];
        } else {
            LightData record{};
            now.records[j] = light != nullptr ? light->getLightData(record) : record;
        }
    }
    std::copy_n(now.records, now.count, lightBlockData);
    // A set that no draw has taken is replaced rather than kept: a script switching lights on and
    // off many times between two draws does not pile sets up. The first set is the uploaded block
    // and always stays.
    if (newest > 0 && !newestTaken) {
        lightSets[newest] = now;
        return static_cast<uint32_t>(newest);
    }
    if (lightSetsInUse == lightSets.size())
        lightSets.push_back(now);
    else
        lightSets[lightSetsInUse] = now;
    newestTaken = false;
    return static_cast<uint32_t>(lightSetsInUse++);
}

uint32_t lightsNotReaching(const LightData* records, int32_t count, const glm::vec3& lo, const glm::vec3& hi) {
    uint32_t unreached = 0;
    for (int32_t j = 0; j < count; ++j) {
        const LightData& light = records[j];
        glm::vec3 p(light.position[0], light.position[1], light.position[2]);
        // The measure uses the radius squared, so its sign does not matter (see lightReach).
        float radiusSquared = light.color[3] * light.color[3];
        // The nearest point of the box to the light; at or beyond the radius the light's
        // measure is 0 everywhere on the mesh.
        glm::vec3 d = p - glm::clamp(p, lo, hi);
        if (!(radiusSquared > 0.0f) || glm::dot(d, d) >= radiusSquared) unreached |= 1u << j;
    }
    return unreached;
}

void uploadLightSet(const LightSet& set) {
    glBindBuffer(GL_UNIFORM_BUFFER, lightsBuffer);
    glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, nullptr, GL_STREAM_DRAW);  // orphan the old storage
    glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, set.records, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Draws one queued mesh with its snapshot, told which lights cannot reach it.
void issue(Draw& d, CameraComponent* camera) {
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
    AbstractMaterial::queuedDraw = &d.snapshot;
    d.material->render(d.component, camera);
    AbstractMaterial::queuedDraw = nullptr;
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
    // The first set is the block the pass has just uploaded.
    if (lightSets.empty()) lightSets.emplace_back();
    lightSetsInUse = 1;
    newestTaken = false;
    LightSet& first = lightSets[0];
    first.changes = activeLightsChanges;
    first.count = std::min<int32_t>(lightsInBlock(), static_cast<int32_t>(activeLights.size()));
    std::copy_n(activeLights.begin(), first.count, first.lights);
    std::copy_n(lightBlockData, first.count, first.records);
}

bool queue(MeshComponent* component) {
    if (!collecting) return false;
    if (component->_owner == nullptr) return false;
    Draw d;
    d.component = component;
    d.material = component->_material;
    d.snapshot = {component->_mesh, component->_owner->_worldTransform, 0};
    if (auto* fluorescent = dynamic_cast<FluorescentMaterial*>(d.material)) {
        d.glow = fluorescent->_glow;
        d.selectionMult = fluorescent->_selectionMult;
        d.reactionMult = fluorescent->_reactionMult;
    }
    d.translucent = dynamic_cast<TransparencyMaterial*>(d.material) != nullptr;
    d.lightSet = currentLightSet();
    newestTaken = true;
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
    return lightsNotReaching(lightBlockData, lightsInBlock(), lo, hi);
}

void flush(CameraComponent* camera) {
    collecting = false;
    // Lights changed after the last draw was queued: the CPU copy follows them all the same.
    if (lightSetsInUse > 0) currentLightSet();
    if (camera == nullptr) {
        draws.clear();
        return;
    }
    const glm::mat4 viewProjection = camera->_projection * camera->_view;
    order.clear();
    // Draws whose component a script removed after it was queued are still issued: the
    // component is retired, not freed, until the deletion phase after the pass, and in the
    // order of the frame its draw was already made when it was reached.
    for (Draw& d : draws) {
        const Mesh* mesh = d.snapshot.mesh;
        if (mesh == nullptr || d.material == nullptr) continue;
        const glm::mat4& model = d.snapshot.model;
        if (d.material->_drawnOnce && outsideView(viewProjection * model, mesh->_boundingBox)) {
            // Not drawn, but counted: the title's triangle figure is what the pass was given to
            // draw, once per mesh and camera pass, whatever the culling saves.
            if (d.material->canDraw()) AbstractMaterial::countTriangles(*mesh);
            continue;
        }
        d.material->_drawnOnce = true;
        const Mesh::Box box = mesh->placedBox(model);
        const LightSet& lights = lightSets[d.lightSet];
        d.snapshot.lightCount = lights.count;
        d.snapshot.unreachedLights = lightsNotReaching(lights.records, lights.count, box.lo, box.hi);
        order.push_back(&d);
    }
    // Opaque draws in scene order, then the translucent ones in scene order, blended over what is
    // already there. The second half is a chosen difference from drawing everything in scene
    // order: a translucent mesh made before the wall behind it would otherwise hide the wall.
    // Opaque draws are not sorted by distance: measured on the game's views (game_render_bench)
    // nearest-first ordering saved under 3 % of the fragments and no time, and it let coplanar
    // surfaces swap as the camera moved. Nothing is compared, so a NaN position cannot upset it.
    std::stable_partition(order.begin(), order.end(), [](const Draw* d) { return !d->translucent; });
    // The block holds the first set (uploaded at the start of the pass) until a draw of another
    // set comes. Without changes of the lights in the pass that never happens.
    uint32_t uploaded = 0;
    for (Draw* d : order) {
        if (d->lightSet != uploaded) {
            uploaded = d->lightSet;
            uploadLightSet(lightSets[uploaded]);
        }
        issue(*d, camera);
    }
    draws.clear();
}

}  // namespace orv::drawqueue
