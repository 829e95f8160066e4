/*
 * Chooses between a configured key text and a built-in one. The setting is looked up on each call
 * and nothing is cached here.
 */
#include "core/taskcenterkey.h"

#include "qlx/kpluginssettings.h"

namespace {

// A public key: nothing here needs hiding.
const char kShippedKey[] = "-----BEGIN PUBLIC KEY-----\n"
                           "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAwAaR2A1THYXaGPi0394z\n"
                           "WbhEZkbW3FjjS0iHfd8Tb7SiRJEcmwFK5zL+wM+Vb2P1lXpVlG20FO/a7/HhGFnH\n"
                           "uC1kfq6bpmRSB8yKacUpgpX1SD+31cMHjZXituryBIg4w8mOOHT5M9MYQzel1RFv\n"
                           "1l1Gc/QJ7MrdY5zTHVsKbEMyIRug1WweK8Gz7S6XEMr2rUqHNMTmloOlCRBFueu6\n"
                           "8XddF2TBliwG+3tOpwZt3cJ+Tx5pf/tqBnGBd664vFPnlFvU2Ls3MST8a5wa8O29\n"
                           "D+7qyrY82ALZ6qxyEeBDkVC/U/YHYkEv8rGOyyxb0bewZEkn4913bMDIHryb6ZUp\n"
                           "9wIDAQAB\n"
                           "-----END PUBLIC KEY-----\n";

} // namespace

// The text keeps its line breaks, which PEM needs between the marker lines and the body.
QString defaultTaskCenterPublicKey()
{
    return QString::fromLatin1(kShippedKey);
}

QString taskCenterPublicKey()
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(QLatin1String(kTaskCenterKeyGroup));
    // Trimming makes a blank setting count as absent; it also drops a final line break, which the
    // shipped text keeps.
    const QString configured = settings.value(QLatin1String(kTaskCenterKeyName)).toString().trimmed();
    settings.endGroup();
    return configured.isEmpty() ? defaultTaskCenterPublicKey() : configured;
}
