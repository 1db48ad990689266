#pragma once


#include <QString>

#include <functional>

namespace quellmark {

class RegistryStore;

// Where settings are read from: the text of a value in a key, or the default given. The store
// itself, or a test's table.
using SettingSource = std::function<QString(const QString &key, const QString &name, const QString &defaultText)>;
SettingSource settingSource(RegistryStore &store);

// One value of the family's store, declared once: its name, its default as the store holds
// it, how its text reads, and the key it lives in when it has one of its own (a value that
// each program keeps in its own key is read with that key).
template<typename T>
class SettingValue
{
public:
    using Reading = T (*)(const QString &text);

    SettingValue(QString name, QString defaultText, Reading reading, QString key = {})
        : m_name(std::move(name))
        , m_defaultText(std::move(defaultText))
        , m_reading(reading)
        , m_key(std::move(key))
    {
    }

    const QString &name() const { return m_name; }
    const QString &defaultText() const { return m_defaultText; }
    T defaultValue() const { return m_reading(m_defaultText); }
    T fromText(const QString &text) const { return m_reading(text); }

    QString text(const SettingSource &source, const QString &key) const { return source(key, m_name, m_defaultText); }
    QString text(const SettingSource &source) const { return text(source, m_key); }
    T read(const SettingSource &source, const QString &key) const { return m_reading(text(source, key)); }
    T read(const SettingSource &source) const { return read(source, m_key); }

private:
    QString m_name;
    QString m_defaultText;
    Reading m_reading;
    QString m_key;
};

// How stored texts read, as operators' hand edits expect.
namespace SettingReading {
bool truth(const QString &text);
// The leading number, rounded to whole and held within the type ("12abc" is 12, "abc" is 0).
qint64 wholeNumber(const QString &text);
qint32 wholeNumber32(const QString &text);
QString trimmed(const QString &text);
} // namespace SettingReading

} // namespace quellmark
