/*
 * Parses release tags into a numeric release part plus optional pre-release, post-release and
 * development markers. It orders two versions by their release numbers first, padded with zeros,
 * and then by a tuple key built from the markers.
 */
#include "versionnumber.h"

#include <QRegularExpression>
#include <limits>
#include <tuple>

std::optional<VersionNumber> VersionNumber::parse(const QString& text)
{
    // Accepted: an optional v, dot-separated numbers, then in this order an a/b/rc number, a post
    // number and a dev number, each optionally joined by '.', '_' or '-', as in
    // "v1.2rc3.post1.dev4"; case and surrounding white space are ignored.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^v?(\d+(?:\.\d+)*)(?:[._-]?(a|b|rc)(\d+))?(?:[._-]?post(\d+))?(?:[._-]?dev(\d+))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    VersionNumber version;
    bool ok = true;
    for (const QString& part : match.captured(1).split(QLatin1Char('.'))) {
        version.m_release.append(part.toLongLong(&ok));
        if (!ok)
            return std::nullopt; // a number too long for 64 bits
    }
    // Returns the default when the group did not match; an overflowing number also leaves ok
    // false, which rejects the whole text below.
    const auto number = [&](int group, qint64 absent) {
        if (!match.hasCaptured(group) || match.captured(group).isEmpty())
            return absent;
        const qint64 value = match.captured(group).toLongLong(&ok);
        return ok ? value : absent;
    };
    const QString kind = match.captured(2).toLower();
    if (!kind.isEmpty()) {
        // a maps to 0, b to 1 and rc to 2, so comparing this field orders a < b < rc.
        version.m_pre_kind = kind == QLatin1String("a") ? 0 : kind == QLatin1String("b") ? 1
                                                                                         : 2;
        version.m_pre = number(3, 0);
    }
    version.m_post = number(4, -1);
    version.m_dev = number(5, -1);
    if (!ok)
        return std::nullopt;
    return version;
}

int VersionNumber::compare(const VersionNumber& other) const
{
    const qsizetype length = std::max(m_release.size(), other.m_release.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 mine = i < m_release.size() ? m_release[i] : 0;
        const qint64 theirs = i < other.m_release.size() ? other.m_release[i] : 0;
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    // A development release without other marker sorts below every pre-release of the same numbers.
    const auto key = [](const VersionNumber& v) {
        // Stage 0 is dev-only, 1 any pre-release, 2 final or post. A missing dev counts as the
        // largest number, so 1.0rc1.dev1 with key (1,2,1,-1,1) sorts below 1.0rc1 with key
        // (1,2,1,-1,max), and a post of -1 puts a final below its post-releases.
        const int stage = v.m_pre_kind >= 0 ? 1 : (v.m_dev >= 0 && v.m_post < 0 ? 0 : 2);
        const qint64 dev = v.m_dev >= 0 ? v.m_dev : std::numeric_limits<qint64>::max();
        return std::make_tuple(stage, v.m_pre_kind, v.m_pre, v.m_post, dev);
    };
    const auto mine = key(*this);
    const auto theirs = key(other);
    if (mine == theirs)
        return 0;
    return mine < theirs ? -1 : 1;
}
