/*
 * Starts the libraries listed by the ZOLT3rdLib that Awake finds, so Awake must run before
 * InitChildLib. In ordered mode InitNext chains itself through each library's done callback.
 * Otherwise one loop calls the Inits, their callbacks fill _doneLib, and the WaitAllDone routine
 * compares its size with the list's before calling onAllInitDone.
 */
#include "framework/core/MasterLib.h"

#include "framework/core/Debug.h"
#include "framework/core/ErrorText.h"
#include "framework/core/Guarded.h"
#include "framework/core/IChildLib.h"
#include "framework/core/ZOLT3rdLib.h"

#include <fmt/format.h>

#include <stdexcept>

namespace ZOLT {

void MasterLib::Awake() { kestan3RdLib = GetComponentInParent<ZOLT3rdLib>(true); }

void MasterLib::InitChildLib(std::function<void()> onAllInitDone) {
    auto* root = kestan3RdLib.Get();
    if (!root) {
        Debug::LogError("[Kestan3rdLib]==> MasterLib has no ZOLT3rdLib among its parents: nothing to initialise <==");
        return;
    }
    const auto& libs = root->_childLibs;
    if (_isInitByOrder) {
        if (libs.empty()) {
            if (onAllInitDone) onAllInitDone();
            return;
        }
        // A shared copy of the list, so the indexes used by later callbacks stay valid even if
        // _childLibs is rebuilt meanwhile.
        auto queue = std::make_shared<std::vector<engine::Ref<engine::GameObject>>>(libs);
        InitNext(queue, 0, std::move(onAllInitDone));
        return;
    }

    for (const auto& ref : libs) {
        engine::GameObject* g = ref.Get();
        if (!g) continue;
        auto* lib = g->GetComponent<IChildLib>();
        if (!lib) continue;
        Guarded(fmt::format("==> Init child lib {0} error: ", g->name), " <==", [&] {
            engine::Ref<MasterLib> self(this);
            engine::Ref<engine::GameObject> done(g);
            lib->Init([self, done] {
                if (auto* m = self.Get()) m->_doneLib.push_back(done);
            });
        });
    }
    StartCoroutine(WaitAllDone(libs.size(), std::move(onAllInitDone)));
}

void MasterLib::InitNext(std::shared_ptr<std::vector<engine::Ref<engine::GameObject>>> queue, size_t index,
                         std::function<void()> onAllInitDone) {
    engine::GameObject* g = (*queue)[index].Get();
    IChildLib* lib = g ? g->GetComponent<IChildLib>() : nullptr;
    if (!lib)
        throw std::runtime_error(fmt::format("child lib {} {}", index, g ? g->name + " carries no IChildLib" : "is gone"));
    lib->Init([this, self = engine::Ref<MasterLib>(this), queue, index, onAllInitDone] {
        // The captured this may dangle when a library reports late, so the Ref is tested before
        // any member is used.
        if (!self) return;
        // With three libraries, the callbacks of indexes 0 and 1 start 1 and 2, and that of index
        // 2 calls onAllInitDone.
        if (index + 1 < queue->size()) InitNext(queue, index + 1, onAllInitDone);
        else if (onAllInitDone) onAllInitDone();
    });
}

engine::Routine MasterLib::WaitAllDone(size_t expected, std::function<void()> onAllInitDone) {
    co_await engine::WaitUntil([this, expected] { return _doneLib.size() == expected; });
    if (onAllInitDone) onAllInitDone();
}

} // namespace ZOLT
