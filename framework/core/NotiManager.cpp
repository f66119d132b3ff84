#include "framework/core/NotiManager.h"

#include "engine/core/GameObject.h"
#if __has_include("engine/ui/Text.h")
#include "engine/ui/Text.h"
#define TS_HAVE_UI_TEXT 1
#endif

namespace ZOLT {

NotiManager* NotiManager::Instant() {
    if (!instant || instant->IsDestroyed()) return nullptr;
    return instant;
}

void NotiManager::Awake() {
    instant = this;
    mainThread_ = std::this_thread::get_id();
#ifdef TS_HAVE_UI_TEXT
    Context = gameObject().GetComponentInChildren<engine::Text>(true);
#endif
    active_ = true;
}

void NotiManager::OnDestroy() {
    if (instant == this) active_ = false;
}

void NotiManager::Log(const std::string& S) {
#ifdef TS_HAVE_UI_TEXT
    if (!Context) return;
    Context->SetText(Context->GetText() + "\n");
    Context->SetText(Context->GetText() + S);
#else
    (void)S;
#endif
}

} // namespace ZOLT
