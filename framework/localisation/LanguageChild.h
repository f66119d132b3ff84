#pragma once
// A label that shows the translation of its key and follows language changes.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <any>
#include <string>

namespace ZOLT {

/// Put it next to a Text. It registers with LanguageManager as soon as the manager exists
/// (checked once per frame), refreshes when enabled, and unregisters when destroyed.
class LanguageChild : public engine::Component {
    ENGINE_COMPONENT(LanguageChild)
public:
    std::string _key;
    engine::Ref<engine::Text> _text;

    /// Sets the key and refreshes; returns this label for chaining.
    LanguageChild* SetKey(const std::string& key);
    /// The refresh callback registered with the manager (its argument is ignored).
    void changeLan(const std::any& unused);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    unsigned FrameCalls() const override { return 0; }

private:
    engine::Routine RegisterWhenReady();
    bool registered_ = false;
};

} // namespace ZOLT
