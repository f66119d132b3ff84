/*
 * Registers the notice panel and its thread at creation and appends log lines to its label,
 * dropping them when no label was found.
 */
#include "framework/core/NotiManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace ZOLT {

NotiManager* NotiManager::Instant() { return instant.Get(); }

void NotiManager::Awake() {
    instant = this;
    mainThread_ = std::this_thread::get_id();
    Context = gameObject().GetComponentInChildren<engine::Text>(true);
    active_ = true;
}

void NotiManager::OnDestroy() {
    // An older panel's end must not switch off a newer one.
    if (instant.Get() == this || !instant) active_ = false;
}

void NotiManager::Log(const std::string& S) {
    if (!Context) return;
    Context->SetText(Context->GetText() + "\n");
    Context->SetText(Context->GetText() + S);
}

} // namespace ZOLT
