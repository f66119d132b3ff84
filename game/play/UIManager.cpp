#include "game/play/UIManager.h"

#include "framework/core/Debug.h"
#include "framework/core/ObjectPooling.h"
#include "game/play/GameManager.h"
#include "game/pouring/ValveItem.h"

namespace game {

void UIManager::InitValve(const std::vector<glm::vec4>& colors) {
    if (_autoPour.Running()) StopCoroutine(_autoPour);
    _autoPour = {};
    _valveList.clear();
    auto* pool = ZOLT::ObjectPooling::Instant();
    if (!colors.empty() && (!pool || !_valveTemplate)) {
        ZOLT::Debug::LogError("InitValve: no object pool or valve template, no valves");
        return;
    }
    for (const auto& color : colors) {
        auto* valve = pool->GetObjectType<ValveItem>(_valveTemplate.Get());
        valve->transform().SetParent(_valveManager ? &_valveManager->transform() : nullptr);
        valve->transform().SetLocalScale(glm::vec3(1.0f));
        valve->Init(color);
        valve->gameObject().name = "Valve " + std::to_string(_valveList.size());   // scripts press valves by name
        valve->gameObject().SetActive(true);
        _valveList.emplace_back(valve);
    }
    auto* gm = GameManager::Instant();
    if (gm && gm->_gameMode == GameMode::Drink && !_valveList.empty()) _autoPour = StartCoroutine(AutoPour());
}

engine::Routine UIManager::AutoPour() {
    const std::vector<engine::Ref<ValveItem>> valves = _valveList;
    const double each = 1.5 / static_cast<double>(valves.size());
    for (const auto& valve : valves) {
        auto* gm = GameManager::Instant();
        if (!valve || !valve->gameObject().ActiveInHierarchy() || !gm) co_return;
        gm->SpawnWater(valve.Get());
        co_await engine::WaitForSeconds(each);
        if (auto* g = GameManager::Instant()) g->StopWater();
    }
}

void UIManager::Init_ColorWhite(const std::vector<glm::vec4>& c) {
    if (_valveList.empty() || c.empty()) return;
    for (size_t i = 0; i < _valveList.size() && i < c.size(); ++i)
        if (_valveList[i]) _valveList[i]->Init(c[i]);
}

void UIManager::DisableValvle() {
    if (_autoPour.Running()) StopCoroutine(_autoPour);
    _autoPour = {};
    for (auto& valve : _valveList) {
        if (!valve) continue;
        valve->Release();
        valve->gameObject().SetActive(false);
    }
}

} // namespace game
