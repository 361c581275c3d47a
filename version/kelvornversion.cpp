/*
 * Builds the version text, appending the commit in parentheses only when the commit string is
 * non-empty.
 */
#include "kelvornversion.h"

QString kelvorn_version_text()
{
    const QString version = QStringLiteral(KELVORN_VERSION);
    const QString commit = QStringLiteral(KELVORN_GIT_COMMIT);
    return commit.isEmpty() ? version : version + QStringLiteral(" (") + commit + QLatin1Char(')');
}
