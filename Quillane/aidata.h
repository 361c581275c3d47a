#pragma once
// The constant layout table of the monster battle file, one instance for the whole program.
#include <QString>
#include <QStringList>

class AIData {
public:
    static const AIData& instance();

    const QStringList CHARACTER_LIST{"Squall", "Zell", "Irvine", "Quistis", "Rinoa", "Selphie", "Seifer",
                                     "Edea", "Laguna", "Kiros", "Ward", "Angelo", "Griever", "Boko"};
    const QStringList COLOR_LIST{"Darkgrey", "Grey", "Yellow", "Red", "Green", "Blue", "Purple", "White",
                                 "DarkgreyBlink", "GreyBlink", "YellowBlink", "RedBlink", "GreenBlink",
                                 "BlueBlink", "PurpleBlink", "WhiteBlink"};
    const QStringList LOCATION_LIST{"Galbadia", "Esthar", "Balamb", "Dollet", "Timber", "Trabia", "Centra",
                                    "Horizon"};

private:
    AIData() = default;
};
