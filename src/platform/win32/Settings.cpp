// The settings store on Windows: the registry under HKEY_CURRENT_USER. Each
// key's string values are read when it is opened; a write goes straight to
// the registry (the registry itself keeps a value whole).
#include "platform/Settings.h"

#include "core/Convert.h"
#include "core/Error.h"
#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

// The key path without empty names (leading, doubled or trailing "\").
std::string CleanKeyPath(std::string_view keyPath) {
    std::string clean;
    while (!keyPath.empty()) {
        size_t end = keyPath.find('\\');
        std::string_view name = keyPath.substr(0, end);
        keyPath.remove_prefix(end == std::string_view::npos ? keyPath.size() : end + 1);
        if (name.empty()) continue;
        clean += (clean.empty() ? "" : "\\") + std::string(name);
    }
    return clean;
}

class RegistryKey {
public:
    ~RegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    HKEY* put() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Every string value of the key (other kinds have no place in this store).
std::vector<std::pair<std::string, std::string>> ReadValues(HKEY key) {
    std::vector<std::pair<std::string, std::string>> values;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return values;
    std::wstring name(longestName + 1, L'\0');
    std::vector<BYTE> data(longestData + sizeof(wchar_t));
    for (DWORD i = 0; i < count; ++i) {
        DWORD nameLength = DWORD(name.size()), dataLength = DWORD(data.size()), type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength) !=
            ERROR_SUCCESS)
            continue;
        if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
        std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), dataLength / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
        values.emplace_back(Narrow(std::wstring_view(name.data(), nameLength)), Narrow(text));
    }
    return values;
}

}  // namespace

std::string SettingsFileName(std::string_view keyPath) {
    std::string clean = CleanKeyPath(keyPath);
    if (clean.empty()) throw Error("Settings key has no name: '" + std::string(keyPath) + "'");
    return "HKEY_CURRENT_USER\\" + clean;
}

SettingsKey::SettingsKey(std::string keyPath, std::string fileName)
    : keyPath_(std::move(keyPath)), fileName_(std::move(fileName)) {}

std::unique_ptr<SettingsKey> SettingsKey::OpenForRead(std::string_view keyPath) {
    std::string fileName = SettingsFileName(keyPath);
    RegistryKey key;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, Widen(CleanKeyPath(keyPath)).c_str(), 0, KEY_READ, key.put());
    if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND) return nullptr;
    if (result != ERROR_SUCCESS)
        throw Error("Settings could not be read from " + fileName + ": " + SystemErrorText(DWORD(result)));
    std::unique_ptr<SettingsKey> settings(new SettingsKey(CleanKeyPath(keyPath), fileName));
    settings->values_ = ReadValues(key.get());
    return settings;
}

std::unique_ptr<SettingsKey> SettingsKey::OpenForWrite(std::string_view keyPath) {
    std::string fileName = SettingsFileName(keyPath);
    std::unique_ptr<SettingsKey> settings(new SettingsKey(CleanKeyPath(keyPath), fileName));
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Widen(settings->keyPath_).c_str(), 0, KEY_READ, key.put()) ==
        ERROR_SUCCESS)
        settings->values_ = ReadValues(key.get());
    return settings;
}

std::optional<std::string> SettingsKey::ReadString(std::string_view name) const {
    for (const auto& [stored, value] : values_)
        if (SameText(stored, name)) return value;
    return std::nullopt;
}

void RemoveAbandonedSaves(std::string_view) {
    // The registry keeps no temporary files: a save that was killed left nothing.
}

void SettingsKey::WriteString(std::string_view name, std::string_view value) {
    WriteStrings({{std::string(name), std::string(value)}});
}

void SettingsKey::WriteStrings(const std::vector<std::pair<std::string, std::string>>& values) {
    // Each value is replaced whole by the registry; there is no replacement
    // of several values at once, so they are stored one after another.
    RegistryKey key;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, Widen(keyPath_).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr);
    for (size_t i = 0; result == ERROR_SUCCESS && i < values.size(); ++i) {
        std::wstring text = Widen(values[i].second);
        result = RegSetValueExW(key.get(), Widen(values[i].first).c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * sizeof(wchar_t)));
    }
    if (result != ERROR_SUCCESS)
        throw Error("Settings could not be saved to " + fileName_ + ": " + SystemErrorText(DWORD(result)));
    values_ = ReadValues(key.get());
}

}  // namespace calidor::platform
