// An in-memory settings store that notes every key opened and closed and every
// value read and written, in order.
#pragma once

#include <string>
#include <vector>

#include "settings/MemorySettingsStore.h"

namespace quillmark {

class TRecordingSettingsStore : public TMemorySettingsStore {
public:
    // "open K", "read K\N", "write K\N", "close K".
    std::vector<std::string> Events;

    bool OpenKey(std::string_view key) override {
        Events.push_back("open " + std::string(key));
        return TMemorySettingsStore::OpenKey(key);
    }
    void CloseKey(std::string_view key) override {
        Events.push_back("close " + std::string(key));
        TMemorySettingsStore::CloseKey(key);
    }
    std::optional<TSettingsValue> ReadValue(std::string_view key, std::string_view name) override {
        Events.push_back("read " + std::string(key) + "\\" + std::string(name));
        return TMemorySettingsStore::ReadValue(key, name);
    }
    void WriteValue(std::string_view key, std::string_view name,
                    const TSettingsValue& value) override {
        Events.push_back("write " + std::string(key) + "\\" + std::string(name));
        TMemorySettingsStore::WriteValue(key, name, value);
    }
};

}  // namespace quillmark
