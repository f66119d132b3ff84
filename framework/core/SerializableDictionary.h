#pragma once
// A hash map that can be stored in a data asset: before saving it copies its entries into two
// parallel arrays, after loading it rebuilds the map from them.
#include <nlohmann/json.hpp>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZOLT {

template <class TKey = void, class TValue = void, class TValueStorage = void>
class SerializableDictionaryBase;

/// The non-generic root: `SerializableDictionaryBase<>`. Holds the nested Storage base class (for
/// value wrappers) and the run-time Dictionary type.
template <>
class SerializableDictionaryBase<void, void, void> {
public:
    class Storage {};
    template <class K, class V>
    class Dictionary : public std::unordered_map<K, V> {
    public:
        Dictionary() = default;
        explicit Dictionary(const std::unordered_map<K, V>& other) : std::unordered_map<K, V>(other) {}
    };
    virtual ~SerializableDictionaryBase() = default;
};

/// The generic base: the run-time map `m_dict`, the saved arrays `m_keys` and `m_values`
/// (absent between a load and a save), and the two storage hooks subclasses define.
/// Every map operation is forwarded to `m_dict`.
template <class TKey, class TValue, class TValueStorage>
class SerializableDictionaryBase : public SerializableDictionaryBase<> {
public:
    using Map = SerializableDictionaryBase<>::Dictionary<TKey, TValue>;

    SerializableDictionaryBase() = default;
    explicit SerializableDictionaryBase(const std::unordered_map<TKey, TValue>& dict) : m_dict(dict) {}

    // --- the map, forwarded ---
    TValue& operator[](const TKey& key) { return m_dict[key]; }
    void Add(const TKey& key, const TValue& value) {
        if (!m_dict.emplace(key, value).second) throw std::invalid_argument("An item with the same key has already been added.");
    }
    bool ContainsKey(const TKey& key) const { return m_dict.count(key) > 0; }
    bool Remove(const TKey& key) { return m_dict.erase(key) > 0; }
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = m_dict.find(key);
        if (it == m_dict.end()) return false;
        value = it->second;
        return true;
    }
    void Clear() { m_dict.clear(); }
    bool Contains(const std::pair<const TKey, TValue>& item) const {
        auto it = m_dict.find(item.first);
        return it != m_dict.end() && it->second == item.second;
    }
    int Count() const { return static_cast<int>(m_dict.size()); }
    std::vector<TKey> Keys() const {
        std::vector<TKey> k;
        for (auto& [key, v] : m_dict) k.push_back(key);
        return k;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> out;
        for (auto& [k, v] : m_dict) out.push_back(v);
        return out;
    }
    auto begin() { return m_dict.begin(); }
    auto end() { return m_dict.end(); }
    auto begin() const { return m_dict.begin(); }
    auto end() const { return m_dict.end(); }
    bool IsReadOnly() const { return false; }
    bool IsFixedSize() const { return false; }

    /// Empties the map, then copies every entry of `dict` in its order (later duplicates win).
    template <class Range>
    void CopyFrom(const Range& dict) {
        m_dict.clear();
        for (const auto& [k, v] : dict) m_dict[k] = v;
    }

    /// Just before saving: the entries into the two arrays, in the map's enumeration order.
    void OnBeforeSerialize() {
        const int n = static_cast<int>(m_dict.size());
        m_keys = std::vector<TKey>(static_cast<size_t>(n));
        m_values = std::vector<TValueStorage>(static_cast<size_t>(n));
        int i = 0;
        for (const auto& [k, v] : m_dict) {
            (*m_keys)[static_cast<size_t>(i)] = k;
            SetValue(*m_values, i, v);
            ++i;
        }
    }

    /// Just after loading: when both arrays are there with the same length, rebuild the map from
    /// them (a repeated key keeps its last value) and drop the arrays; otherwise change nothing.
    void OnAfterDeserialize() {
        if (!m_keys || !m_values || m_keys->size() != m_values->size()) return;
        m_dict.clear();
        for (size_t i = 0; i < m_keys->size(); ++i) m_dict[(*m_keys)[i]] = GetValue(*m_values, static_cast<int>(i));
        m_keys.reset();
        m_values.reset();
    }

    /// Writes the saved form ({"m_keys": [...], "m_values": [...]}), calling OnBeforeSerialize.
    nlohmann::json Save() {
        OnBeforeSerialize();
        return nlohmann::json{{"m_keys", *m_keys}, {"m_values", *m_values}};
    }
    /// Reads the saved form, then calls OnAfterDeserialize. Missing or mistyped arrays are left
    /// absent, so the map keeps its content.
    void Load(const nlohmann::json& j) {
        m_keys.reset();
        m_values.reset();
        try {
            if (j.contains("m_keys") && j["m_keys"].is_array()) m_keys = j["m_keys"].get<std::vector<TKey>>();
        } catch (const nlohmann::json::exception&) {
            m_keys.reset();
        }
        try {
            if (j.contains("m_values") && j["m_values"].is_array())
                m_values = j["m_values"].get<std::vector<TValueStorage>>();
        } catch (const nlohmann::json::exception&) {
            m_values.reset();
        }
        OnAfterDeserialize();
    }

    Map m_dict;
    std::optional<std::vector<TKey>> m_keys;
    std::optional<std::vector<TValueStorage>> m_values;

protected:
    virtual void SetValue(std::vector<TValueStorage>& storage, int i, const TValue& value) = 0;
    virtual TValue GetValue(const std::vector<TValueStorage>& storage, int i) = 0;
};

template <class TKey = void, class TValue = void, class TValueStorage = void>
class SerializableDictionary;

/// `SerializableDictionary<>`: holds the value wrapper `Storage<TValue>`.
template <>
class SerializableDictionary<void, void, void> {
public:
    template <class T>
    class Storage : public SerializableDictionaryBase<>::Storage {
    public:
        T data{};
    };
};

/// The two-parameter form: values are stored directly in the array cells.
template <class TKey, class TValue>
class SerializableDictionary<TKey, TValue, void> : public SerializableDictionaryBase<TKey, TValue, TValue> {
public:
    using SerializableDictionaryBase<TKey, TValue, TValue>::SerializableDictionaryBase;

protected:
    void SetValue(std::vector<TValue>& storage, int i, const TValue& value) override {
        storage[static_cast<size_t>(i)] = value;
    }
    TValue GetValue(const std::vector<TValue>& storage, int i) override { return storage[static_cast<size_t>(i)]; }
};

/// The three-parameter form: each value sits in its own wrapper (derived from Storage<TValue>).
template <class TKey, class TValue, class TValueStorage>
class SerializableDictionary : public SerializableDictionaryBase<TKey, TValue, TValueStorage> {
public:
    using SerializableDictionaryBase<TKey, TValue, TValueStorage>::SerializableDictionaryBase;

protected:
    void SetValue(std::vector<TValueStorage>& storage, int i, const TValue& value) override {
        TValueStorage cell;
        cell.data = value;
        storage[static_cast<size_t>(i)] = cell;
    }
    TValue GetValue(const std::vector<TValueStorage>& storage, int i) override {
        return storage[static_cast<size_t>(i)].data;
    }
};

} // namespace ZOLT
