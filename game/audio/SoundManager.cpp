/*
 * Turns a sound name into playback on a reused audio source. Start fills the clip list, PlaySound
 * looks the name up there and asks TakeSource for an idle source, and switching that source's
 * object on is what starts the sound. Stopping and querying walk the same pool and compare the
 * same lower-cased names. The active flag of a pooled object is the shared state: active means in
 * use, inactive means free to take.
 */
#include "game/audio/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resources/Resources.h"
#include "framework/core/Debug.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {
std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

engine::GameObject* SoundManager::MakeAudioTemplate() {
    engine::Engine* e = engine::Engine::Get();
    if (!e) return nullptr;
    engine::GameObject* t = e->templates().CreateGameObject("Audio_Template");
    auto* source = t->AddComponent<engine::AudioSource>();
    source->playOnAwake = true;
    t->AddComponent<DestroySound>();
    return t;
}

void SoundManager::Awake() {
    Singleton<SoundManager>::Awake();
    // The base Awake can leave this component or its object destroyed; no template is built in
    // that case.
    if (IsDestroyed() || gameObject().IsDestroyed()) return;
    if (!Audio_Template) Audio_Template = MakeAudioTemplate();
}

void SoundManager::Start() {
    for (auto& clip : engine::Resources::LoadAllAudioClips("Sound")) SoundFiles.push_back(std::move(clip));
}

void SoundManager::PlaySound(const std::string& nameSound, bool isLoop) {
    // The mute test comes before the lookup, so an unknown name logs nothing while sound is off.
    if (engine::PlayerPrefs::GetInt("SOUND", 1) == 0) return;
    const std::string wanted = Lower(nameSound);
    auto it = std::find_if(SoundFiles.begin(), SoundFiles.end(),
                           [&](const auto& clip) { return clip && Lower(clip->name()) == wanted; });
    if (it == SoundFiles.end()) {
        ZOLT::Debug::LogError("Play sound " + nameSound + " fail!");
        return;
    }
    DestroySound* sound = TakeSource();
    if (!sound || !sound->Audio()) return;
    // Loop flag and clip are set while the object is still inactive, because activation starts
    // playback with whatever the source holds then.
    sound->Audio()->loop = isLoop;
    sound->Audio()->clip = *it;
    sound->gameObject().SetActive(true);
}

DestroySound* SoundManager::TakeSource() {
    // References whose object is gone are skipped, not removed.
    for (auto& ref : AudioS)
        if (DestroySound* s = ref.Get(); s && !s->gameObject().ActiveSelf()) return s;
    engine::GameObject* templ = Audio_Template.Get();
    if (!templ) {
        ZOLT::Debug::LogError("[SoundManager] Audio_Template is missing; the sound is not played");
        return nullptr;
    }
    engine::GameObject* copy =
        engine::Instantiate(templ, transform().Position(), glm::quat(1, 0, 0, 0), &transform());
    DestroySound* sound = copy ? copy->GetComponent<DestroySound>() : nullptr;
    if (!sound || !sound->Audio()) {
        ZOLT::Debug::LogError("[SoundManager] Audio_Template has no AudioSource with a DestroySound; the sound is not "
                              "played");
        // An unusable copy is destroyed so that failed attempts do not pile up under the manager.
        if (copy) engine::Destroy(copy);
        return nullptr;
    }
    AudioS.push_back(sound);
    // The new source is handed out inactive, like a reused one, so PlaySound treats both alike.
    copy->SetActive(false);
    return sound;
}

void SoundManager::StopSound(const std::string& nameSound) {
    const std::string wanted = Lower(nameSound);
    for (auto& ref : AudioS) {
        DestroySound* s = ref.Get();
        if (s && s->gameObject().ActiveSelf() && Lower(s->AudioName()) == wanted) s->StopSound();
    }
}

bool SoundManager::isShowPlaying(const std::string& nameSound) {
    const std::string wanted = Lower(nameSound);
    return std::any_of(AudioS.begin(), AudioS.end(), [&](const auto& ref) {
        DestroySound* s = ref.Get();
        return s && s->gameObject().ActiveSelf() && Lower(s->AudioName()) == wanted;
    });
}

} // namespace game
