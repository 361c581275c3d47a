// Writes a synthetic game install with files the editors can open (a kernel, a monster file, a
// shop file built by the fixtures), for trying the hub by hand:
//   install_fixture_tool DIR [2000|2013|2019]
// Run it from the staged folder (build/bin), where the game data it encodes texts with lies.
#include "gamedata.h"
#include "installfixture.h"
#include "kernelfixture.h"
#include "monsterfixture.h"
#include "shopfixture.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: install_fixture_tool DIR [2000|2013|2019]\n");
        return 2;
    }
    testsupport::InstallFixture fixture;
    const QString release = args.value(2, QStringLiteral("2013"));
    fixture.release = release == QLatin1String("2000")   ? GameRelease::CD_2000
                      : release == QLatin1String("2019") ? GameRelease::REMASTER_2019
                                                         : GameRelease::STEAM_2013;
    GameData data;
    data.load_kernel_data();
    fixture.kernel = kernelfixture::build_kernel(data).bytes;
    fixture.monsters = {{0, testsupport::MonsterFixture::sample().build()}, {12, testsupport::MonsterFixture::sample().build()}};
    fixture.shop = shopfixture::shop_file();
    if (!testsupport::write_install_fixture(args[1], fixture)) {
        std::fprintf(stderr, "error: cannot write the install\n");
        return 1;
    }
    return 0;
}
