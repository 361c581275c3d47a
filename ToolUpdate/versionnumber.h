#pragma once
// Release version numbers as tags carry them: "v1.10", "2.0rc1", "1.2.post3", "1.3.dev2".
// Qt's QVersionNumber knows no pre-, post- or development-release markers, hence this small type.
#include <QString>
#include <QVector>
#include <optional>

class VersionNumber {
public:
    // Empty when `text` is not a version number.
    static std::optional<VersionNumber> parse(const QString& text);

    // <0, 0, >0 like strcmp. Missing trailing numbers count as 0; dev < a < b < rc < final < post.
    int compare(const VersionNumber& other) const;
    bool operator<(const VersionNumber& other) const { return compare(other) < 0; }
    bool operator==(const VersionNumber& other) const { return compare(other) == 0; }
    // A pre-release (a, b, rc) or development (.dev) version; a post-release is a final one.
    bool is_prerelease() const { return m_pre_kind >= 0 || m_dev >= 0; }

private:
    QVector<qint64> m_release;
    int m_pre_kind = -1; // -1 none, 0 a, 1 b, 2 rc
    qint64 m_pre = 0;
    qint64 m_post = -1; // -1 none
    qint64 m_dev = -1;  // -1 none
};
