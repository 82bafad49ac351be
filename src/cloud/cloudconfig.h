#pragma once

#include <QString>
#include <QUrl>

namespace vantrel {

// Where the hosted back end is: the project address and its publishable key.
// Both come from the data folder's settings file (group "cloud", keys "url"
// and "key"); the environment variables VANTREL_CLOUD_URL and
// VANTREL_CLOUD_KEY override them.
struct CloudConfig {
    QUrl url;  // without a trailing "/"
    QString key;
    // Why the configuration cannot be used; empty when it can.
    QString problem;

    [[nodiscard]] bool isConfigured() const { return problem.isEmpty(); }
};

// dataDirectory() + "/settings.ini"
QString cloudSettingsPath();

// Reads the settings file at `settingsPath`, then the environment.
CloudConfig loadCloudConfig(const QString &settingsPath = cloudSettingsPath());

// Checks a project address and key: https, or plain http only towards a
// loopback address (a local test server), and a key that is not empty.
CloudConfig makeCloudConfig(const QString &url, const QString &key);

}  // namespace vantrel
