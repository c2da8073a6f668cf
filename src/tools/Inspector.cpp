#include "tools/Inspector.h"

#include <cxxabi.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <typeinfo>
#include <vector>

#include "input/DeviceInput.h"
#include "input/PressLatch.h"
#include "GameObject.h"
#include "Registry.h"
#include "tools/Profiler.h"
#include "tools/ProfilerView.h"
#include "tools/ScriptErrorLog.h"
#include "Time.h"
#include "components/LightComponent.h"
#include "components/LuaComponent.h"
#include "core/Lights.h"
#include "core/RenderScale.h"
#include "lua/ComponentFactory.h"

namespace orv::Inspector {

namespace {

// Whether the inspector is part of this run at all: only a run started with --inspect has it.
// Without it nothing here runs, and F1 is an ordinary key of the game.
bool enabled = false;
bool shown = false;

// Frame times of the last seconds, newest last, with the fixed steps each frame ran.
struct FrameSample {
    float seconds;
    int32_t steps;
};
std::deque<FrameSample> samples;
float sampledSeconds = 0.0f;
constexpr float kWindowSeconds = 5.0f;
constexpr size_t kMaxSamples = 8192;

// The tree is shown as a flat list of rows (only the children of opened objects), so that only
// the rows on screen cost anything to draw: 10 000 objects are a list walk, not 10 000 widgets.
// Objects are remembered by handle: a deleted object simply disappears from the inspector.
std::vector<std::uintptr_t> openObjects;
std::uintptr_t selected = 0;

struct Row {
    GameObject* object;
    int depth;
};

bool isOpen(const GameObject* o) { return std::find(openObjects.begin(), openObjects.end(), o->handle()) != openObjects.end(); }

void setOpen(const GameObject* o, bool open) {
    auto it = std::find(openObjects.begin(), openObjects.end(), o->handle());
    if (open && it == openObjects.end()) openObjects.push_back(o->handle());
    if (!open && it != openObjects.end()) openObjects.erase(it);
}

// Lists walked without changing them: findIf with a predicate that never matches.
template <typename List, typename Fn>
void forEach(const List& list, Fn&& fn) {
    list.findIf([&](auto* item) {
        fn(item);
        return false;
    });
}

void addRows(std::vector<Row>& rows, GameObject* o, int depth) {
    rows.push_back({o, depth});
    if (!o->_children.empty() && isOpen(o)) forEach(o->_children, [&](GameObject* c) { addRows(rows, c, depth + 1); });
}

std::string kindOf(const StaticBehaviour* c) {
    const char* mangled = typeid(*c).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain != nullptr ? plain : mangled;
    std::free(plain);
    if (name.rfind("orv::", 0) == 0) name = name.substr(5);
    return name;
}

// Room left between the inspector's window and the edges of the game's window.
constexpr float kMargin = 10.0f;

// The window never reaches past the right or the bottom edge of the game's window, whatever its
// size and wherever its top left corner is: what does not fit scrolls, so in a small game window
// (960 x 540) every section can still be reached. A window moved partly off the screen keeps a
// small usable size rather than none (ImGui keeps its title bar reachable).
void keepInsideTheGamesWindow(ImGuiSizeCallbackData* data) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float width = std::max(display.x - data->Pos.x - kMargin, 160.0f);
    const float height = std::max(display.y - data->Pos.y - kMargin, 120.0f);
    data->DesiredSize.x = std::min(data->DesiredSize.x, width);
    data->DesiredSize.y = std::min(data->DesiredSize.y, height);
}

float percentile(std::vector<float> values, double p) {
    if (values.empty()) return 0.0f;
    size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    k = std::clamp<size_t>(k, 1, values.size()) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// The scale the 3D scene is drawn at, and the range and target the dynamic resolution keeps it in.
void renderScaleLine() {
    if (const DynamicResolution* dynamic = dynamicResolution())
        ImGui::Text("Render scale %.2f (dynamic %.2f ... %.2f, target %.1f ms)", static_cast<double>(dynamic->scale()),
                    static_cast<double>(dynamic->minScale()), static_cast<double>(dynamic->maxScale()),
                    static_cast<double>(dynamic->targetMs()));
    else
        ImGui::Text("Render scale %.2f", static_cast<double>(renderScale()));
}

void frameTimeSection() {
    std::vector<float> ms;
    ms.reserve(samples.size());
    int32_t steps = 0;
    for (const FrameSample& s : samples) {
        ms.push_back(s.seconds * 1000.0f);
        steps += s.steps;
    }
    float median = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
    ImGui::Text("Last %.1f s: %zu frames, median %.2f ms, p99 %.2f ms", static_cast<double>(sampledSeconds),
                samples.size(), static_cast<double>(median), static_cast<double>(p99));
    float perFrame = samples.empty() ? 0.0f : static_cast<float>(steps) / static_cast<float>(samples.size());
    ImGui::Text("Fixed steps: %d this frame, %.2f per frame, %.0f per second", samples.empty() ? 0 : samples.back().steps,
                static_cast<double>(perFrame),
                sampledSeconds > 0.0f ? static_cast<double>(static_cast<float>(steps) / sampledSeconds) : 0.0);
    renderScaleLine();
    if (!ms.empty()) {
        ImGui::PlotLines("frame ms", ms.data(), static_cast<int>(ms.size()), 0, nullptr, 0.0f, std::max(p99 * 1.5f, 1.0f),
                         ImVec2(0, 60));
        std::vector<float> stepPlot;
        stepPlot.reserve(samples.size());
        for (const FrameSample& s : samples) stepPlot.push_back(static_cast<float>(s.steps));
        ImGui::PlotHistogram("steps", stepPlot.data(), static_cast<int>(stepPlot.size()), 0, nullptr, 0.0f, 24.0f,
                             ImVec2(0, 40));
    }
}

void objectTreeSection() {
    Registry& reg = Registry::instance();
    std::vector<Row> rows;
    rows.reserve(reg._rootObjects.size());
    forEach(reg._rootObjects, [&](GameObject* o) { addRows(rows, o, 0); });
    ImGui::Text("%zu objects, %zu at the root", reg._allObjects.size(), reg._rootObjects.size());
    ImGui::BeginChild("tree", ImVec2(0, 220), true);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            GameObject* o = rows[static_cast<size_t>(i)].object;
            ImGui::PushID(reinterpret_cast<void*>(o->handle()));
            ImGui::Indent(static_cast<float>(rows[static_cast<size_t>(i)].depth) * 14.0f + 1.0f);
            if (!o->_children.empty()) {
                bool open = isOpen(o);
                if (ImGui::ArrowButton("open", open ? ImGuiDir_Down : ImGuiDir_Right)) setOpen(o, !open);
                ImGui::SameLine();
            }
            std::string label = (o->getName().empty() ? std::string("(no name)") : o->getName()) +
                                 (o->isActive() ? "" : "  [inactive]");
            if (ImGui::Selectable(label.c_str(), selected == o->handle())) selected = o->handle();
            ImGui::Unindent(static_cast<float>(rows[static_cast<size_t>(i)].depth) * 14.0f + 1.0f);
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}

void selectedSection() {
    GameObject* o = GameObject::fromHandle(selected);
    if (o == nullptr) {
        ImGui::TextDisabled("Select an object in the tree.");
        return;
    }
    ImGui::Text("Name: %s", o->getName().c_str());
    ImGui::Text("Active: %s", o->isActive() ? "yes" : "no");
    glm::vec3 world = o->getWorldPos();
    ImGui::Text("World position: %.3f, %.3f, %.3f", static_cast<double>(world.x), static_cast<double>(world.y),
                static_cast<double>(world.z));

    // The local transform as position, rotation (degrees about x, y, z) and scale. Only an edit
    // writes it back, through the same dirty marking as a script's transform calls.
    glm::mat4 local = o->getLocalTransform();
    glm::vec3 position(local[3]);
    glm::vec3 scale(glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])), glm::length(glm::vec3(local[2])));
    glm::mat3 rotation(1.0f);
    for (int c = 0; c < 3; ++c)
        if (scale[c] > 0.0f) rotation[c] = glm::vec3(local[c]) / scale[c];
    glm::vec3 euler = glm::degrees(glm::eulerAngles(glm::quat_cast(rotation)));
    bool edited = false;
    edited |= ImGui::DragFloat3("position", &position.x, 0.05f);
    edited |= ImGui::DragFloat3("rotation", &euler.x, 0.5f);
    edited |= ImGui::DragFloat3("scale", &scale.x, 0.01f);
    if (edited) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(glm::quat(glm::radians(euler))) *
                      glm::scale(glm::mat4(1.0f), scale);
        o->markDirty();
        o->_localTransform = m;
    }

    // Each component by the type name a script adds it with, its class beside it. A component
    // the engine made itself (no type name makes its class) shows its class alone.
    ImGui::Text("Components:");
    forEach(o->_components, [&](StaticBehaviour* c) {
        std::string kind = kindOf(c);
        const char* typeName = componentTypeNameOf(*c);
        std::string label = typeName != nullptr ? std::string(typeName) + "  (" + kind + ")" : kind;
        if (auto* lua = dynamic_cast<LuaComponent*>(c))
            ImGui::BulletText("%s  lua/components/%s", label.c_str(), lua->_scriptName.c_str());
        else
            ImGui::BulletText("%s", label.c_str());
    });
}

void lightsSection() {
    ImGui::Text("%d active (the first %d light the scene)", activeLightCount, kMaxLights);
    int index = 0;
    for (LightComponent* light : activeLights) {
        if (light == nullptr) continue;
        GameObject* owner = light->_owner;
        glm::vec3 p = owner != nullptr ? owner->getWorldPos() : glm::vec3(0.0f);
        std::string cone = light->_cosOuter <= -1.0f
                               ? std::string("all around")
                               : "cone " + std::to_string(static_cast<int>(std::lround(glm::degrees(std::acos(
                                               std::clamp(light->_cosOuter, -1.0f, 1.0f)))))) +
                                     " deg";
        ImGui::BulletText("%s%s  at %.2f, %.2f, %.2f  reach %.2f m, %s, colour %d %d %d", index >= kMaxLights ? "(unused) " : "",
                          owner != nullptr ? owner->getName().c_str() : "(no object)", static_cast<double>(p.x),
                          static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(light->_radius),
                          cone.c_str(), light->_color.r, light->_color.g, light->_color.b);
        ++index;
    }
}

void errorsSection() {
    const auto& errors = recentScriptErrors();
    if (errors.empty()) {
        ImGui::TextDisabled("No Lua error so far.");
        return;
    }
    for (auto it = errors.rbegin(); it != errors.rend(); ++it) {
        if (!it->file.empty())
            ImGui::TextWrapped("%s line %d (x%u, step %u): %s", it->file.c_str(), it->line, it->repeats, it->fixedStep,
                               it->message.c_str());
        else
            ImGui::TextWrapped("(x%u, step %u): %s", it->repeats, it->fixedStep, it->message.c_str());
    }
}

}  // namespace

void setVisible(bool visible) {
    // Asking for it to be shown is what makes it part of the run (--inspect does at start).
    if (visible && !enabled) {
        enabled = true;
        // F1 is the inspector's own key from now on: the game never sees it, so that hiding the
        // inspector does not hand the game the key that was pressed to hide it.
        devices::reserveKey(sf::Keyboard::F1);
    }
    if (!enabled) return;
    shown = visible;
    // While it is shown the inspector has the keyboard and the mouse; the game reads no input.
    devices::setOverlayHoldsInput(visible);
    // The profile section needs the frame's spans timed while it can be seen.
    profiler::setInspecting(visible);
}

bool visible() { return shown; }

void handleEvent(const sf::Event& event) {
    if (!enabled) return;
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::F1) setVisible(!shown);
}

void draw(int32_t fixedSteps) {
    if (!enabled) return;
    samples.push_back({deltaTime, fixedSteps});
    sampledSeconds += deltaTime;
    while (samples.size() > 1 && (sampledSeconds - samples.front().seconds >= kWindowSeconds || samples.size() > kMaxSamples)) {
        sampledSeconds -= samples.front().seconds;
        samples.pop_front();
    }
    if (!shown) return;

    ImGui::SetNextWindowPos(ImVec2(kMargin, kMargin), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(460, 600), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, FLT_MAX), keepInsideTheGamesWindow);
    bool open = true;
    if (ImGui::Begin("Inspector (F1)", &open)) {
        if (ImGui::CollapsingHeader("Frame time", ImGuiTreeNodeFlags_DefaultOpen)) frameTimeSection();
        if (ImGui::CollapsingHeader("Frame profile", ImGuiTreeNodeFlags_DefaultOpen)) ProfilerView::draw();
        if (ImGui::CollapsingHeader("Objects", ImGuiTreeNodeFlags_DefaultOpen)) objectTreeSection();
        if (ImGui::CollapsingHeader("Selected object", ImGuiTreeNodeFlags_DefaultOpen)) selectedSection();
        if (ImGui::CollapsingHeader("Lights", ImGuiTreeNodeFlags_DefaultOpen)) lightsSection();
        if (ImGui::CollapsingHeader("Lua errors", ImGuiTreeNodeFlags_DefaultOpen)) errorsSection();
    }
    ImGui::End();
    if (!open) setVisible(false);
}

}  // namespace orv::Inspector
