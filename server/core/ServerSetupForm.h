#pragma once

#include <QString>

#include <functional>

namespace quellmark { class LabelBoard; }
namespace quellmark { class RegistryStore; }

namespace quellmark::pellador {

struct ServerSettings;

// The fields of the settings dialog "Pellador Setup", as the operator typed them.
struct ServerSetupFields
{
    bool chkPublic = false;
    bool chkFixedURL = false;
    QString txtFixedURL;
    QString txtTcpPort;
    QString txtMaxUsers;
    QString txtLocation;
    bool chkLogActivity = false;
    bool chkShowErrors = false;
    QString txtLogSize;
    bool chkLogDaily = false;
};

// What the settings dialog decides: its fields filled from the running server's settings,
// the checks of a save with their messages, and a passing save stored, copied into the
// running server and shown on the main window. Needs no window.
class ServerSetupForm
{
public:
    static constexpr int SmallestLogSize = 50000;

    // clientPortSaved runs after a save that changed TCPPort, to move the listener.
    ServerSetupForm(ServerSettings &settings, LabelBoard &mainLabels, std::function<void()> clientPortSaved = {});

    // The fields as the dialog opens.
    ServerSetupFields load() const;

    struct SaveResult
    {
        bool saved = false;
        QString focus; // the control that takes the focus after a failed check
    };

    // The checks in order; the first that fails shows its message and the save stores
    // nothing. A log size below the smallest is raised in fields before the later checks.
    // A store that cannot be written is reported, and the running server keeps its settings.
    SaveResult save(ServerSetupFields &fields);

private:
    QString failedCheck(ServerSetupFields &fields) const;
    static void store(const ServerSetupFields &fields, RegistryStore &store);
    void apply(const ServerSetupFields &fields);

    ServerSettings &m_settings;
    LabelBoard &m_mainLabels;
    std::function<void()> m_clientPortSaved;
};

} // namespace quellmark::pellador
