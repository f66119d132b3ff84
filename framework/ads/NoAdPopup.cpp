/*
 * Builds a "no ad" message box over a dimmed backdrop and closes it from its OK button. The popup
 * is created inactive and closing just deactivates it, so the same object can be shown again by
 * activating it.
 */
#include "framework/ads/NoAdPopup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ZOLT {

void NoAdPopup::Close() { gameObject().SetActive(false); }

engine::GameObject* NoAdPopup::Build(engine::Transform* parent) {
    auto* root = engine::GameObject::Create("PopupNoAd", parent);
    auto* rt = root->AddComponent<engine::RectTransform>();
    // Anchors at opposite corners with a zero size delta make the backdrop take its parent's full
    // size: under a 1080 × 1920 parent it is 1080 × 1920.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    root->AddComponent<engine::Image>()->color = {0, 0, 0, 0.6f};
    auto* popup = root->AddComponent<NoAdPopup>();

    auto* box = engine::GameObject::Create("Box", &root->transform());
    box->AddComponent<engine::RectTransform>()->SetSizeDelta({700, 420});
    box->AddComponent<engine::Image>()->color = {1, 1, 1, 1};
    auto* msg = engine::GameObject::Create("Message", &box->transform());
    auto* mrt = msg->AddComponent<engine::RectTransform>();
    mrt->SetSizeDelta({620, 200});
    // From the box's centre the message covers heights -40 to 160 and the button -168 to -72,
    // which leaves a gap of 32.
    mrt->SetAnchoredPosition({0, 60});
    auto* text = msg->AddComponent<engine::Text>();
    text->SetText("No ad available right now.\nPlease try again later.");
    text->fontSize = 40;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->color = {0.1f, 0.1f, 0.15f, 1};

    auto* ok = engine::GameObject::Create("OK", &box->transform());
    auto* ort = ok->AddComponent<engine::RectTransform>();
    ort->SetSizeDelta({240, 96});
    ort->SetAnchoredPosition({0, -120});
    ok->AddComponent<engine::Image>()->color = {0.1f, 0.55f, 0.95f, 1};
    auto* button = ok->AddComponent<engine::Button>();
    // The listener holds a Ref and tests it before use, so a press with an empty reference does
    // nothing.
    engine::Ref<NoAdPopup> target = popup;
    button->onClick.AddListener([target] {
        if (target) target->Close();
    });
    auto* label = engine::GameObject::Create("Label", &ok->transform());
    label->AddComponent<engine::RectTransform>()->SetSizeDelta({240, 96});
    auto* lt = label->AddComponent<engine::Text>();
    lt->SetText("OK");
    lt->fontSize = 40;
    lt->alignment = engine::TextAnchor::MiddleCenter;
    lt->color = {1, 1, 1, 1};
    root->SetActive(false);
    return root;
}

} // namespace ZOLT
