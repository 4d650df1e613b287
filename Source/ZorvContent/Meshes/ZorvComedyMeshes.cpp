// The camp's gag props, built the same on every machine. Each stands on its origin (z up) and
// faces +x; the texts the props write on them sit just in front of these faces:
//   "SM_IncidentSign"      a white "days without incident" board with a yellow header band and two
//                          dark card windows, on two steel posts (board 320 wide, 109..281 high)
//   "SM_FlipCard"          one dark flip card with its hinge split, turning about its own centre
//   "SM_FlipDigit_0".."_9" a cream painted digit of seven bars, 44 cm tall, for the card's face
//   "SM_PAHorn"            a grey steel pole 5.2 m tall with a pair of loudspeaker horns on a cross-arm
//   "SM_NoticeBoard"       a cream notice board in a timber frame on two posts (190 wide, 100..220 high)
//   "SM_PlaqueNamePlates"  the plaque's seven brass name plates, one under each line it shows
//   "SM_SuggestionBox"     a green box with a letter slot and a padlock on a timber post

#include "Engine/Core/Math/Rotator.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

namespace
{
using namespace ZorvMeshColours;
using ZorvMeshKit::AddBox;
using ZorvMeshKit::SectionAsset;

constexpr FLinearColor Brass(0.78f, 0.6f, 0.25f, 1.f);
constexpr FLinearColor CardBlack(0.06f, 0.08f, 0.07f, 1.f);

void BuildIncidentSign(FRenderMeshSection& S)
{
    // Two posts, the white board, a yellow band under the header and a red rule above the legal line.
    for (double Y : {-140.0, 140.0})
    {
        AddBox(S, FVector(-8, Y, 140), FVector(4, 4, 140), SteelDim);
    }
    AddBox(S, FVector(0, 0, 195), FVector(5, 160, 86), OffWhite);
    AddBox(S, FVector(4.6, 0, 252), FVector(0.6, 150, 17), SafetyYellow);
    AddBox(S, FVector(4.6, 0, 145), FVector(0.6, 150, 1.2), Red);
    // A red edge round the board.
    AddBox(S, FVector(0.5, 0, 280), FVector(5.2, 161, 2), Red);
    AddBox(S, FVector(0.5, 0, 110), FVector(5.2, 161, 2), Red);
    AddBox(S, FVector(0.5, 160, 195), FVector(5.2, 2, 86), Red);
    AddBox(S, FVector(0.5, -160, 195), FVector(5.2, 2, 86), Red);
    // The dark windows the two cards turn in.
    for (double Y : {27.0, -27.0})
    {
        AddBox(S, FVector(5.2, Y, 178), FVector(0.6, 27, 38), DarkSteelDeepest);
    }
}

void BuildFlipCard(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 0), FVector(1.5, 24, 34), CardBlack);
    // The split where the card folds over.
    AddBox(S, FVector(1.6, 0, 0), FVector(0.2, 24, 0.4), DarkSteel);
}

// The seven bars of a painted digit: top, upper right, lower right, bottom, lower left, upper
// left, middle; bit N of a digit's mask lights bar N.
void BuildFlipDigit(FRenderMeshSection& S, int32 Digit)
{
    static const int32 Masks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const double W = 13.0, H = 21.0, T = 3.0;
    const FVector Bars[7][2] = {
        {FVector(0, 0, H), FVector(0.5, W + T, T)},          {FVector(0, -W, H / 2), FVector(0.5, T, H / 2)},
        {FVector(0, -W, -H / 2), FVector(0.5, T, H / 2)}, {FVector(0, 0, -H), FVector(0.5, W + T, T)},
        {FVector(0, W, -H / 2), FVector(0.5, T, H / 2)},  {FVector(0, W, H / 2), FVector(0.5, T, H / 2)},
        {FVector(0, 0, 0), FVector(0.5, W + T, T)},
    };
    for (int32 Bar = 0; Bar < 7; ++Bar)
    {
        if (Masks[Digit] & (1 << Bar))
        {
            AddBox(S, Bars[Bar][0], Bars[Bar][1], FittingCream);
        }
    }
}

void BuildPAHorn(FRenderMeshSection& S)
{
    ZorvMeshKit::AddRod(S, FVector(0, 0, 0), FVector(0, 0, 520), 7.0, 5.0, SteelDim, 10);
    AddBox(S, FVector(0, 0, 498), FVector(4, 34, 3), SteelGrey);
    AddBox(S, FVector(0, 0, 8), FVector(22, 22, 8), ConcreteGrey);
    // Two horns on the arm, one each way: a narrow driver flaring into a wide mouth.
    FRenderMeshSection Horn;
    ZorvMeshKit::AddFrustum(Horn, FVector(0, 0, 0), 6.0, 26.0, 55.0, 14, Grey);
    ZorvMeshKit::AddRod(Horn, FVector(0, 0, -14), FVector(0, 0, 0), 9.0, 9.0, DarkSteel, 12);
    for (const auto& [Yaw, Y] : {std::pair<double, double>{0.0, 26.0}, std::pair<double, double>{180.0, -26.0}})
    {
        const FQuat Turn = FRotator(-90.0, Yaw, 0.0).Quaternion();
        ZorvMeshKit::AppendTransformed(S, Horn, Turn, FVector(0, Y, 498));
    }
}

void BuildNoticeBoard(FRenderMeshSection& S)
{
    for (double Y : {-88.0, 88.0})
    {
        AddBox(S, FVector(-6, Y, 112), FVector(4, 4, 112), Timber);
    }
    AddBox(S, FVector(0, 0, 160), FVector(3, 95, 60), Card);
    // The frame.
    AddBox(S, FVector(0.8, 0, 219), FVector(3, 97, 3), TimberDark);
    AddBox(S, FVector(0.8, 0, 101), FVector(3, 97, 3), TimberDark);
    AddBox(S, FVector(0.8, 96, 160), FVector(3, 3, 60), TimberDark);
    AddBox(S, FVector(0.8, -96, 160), FVector(3, 3, 60), TimberDark);
    // A little roof keeps the rain off the company's words.
    AddBox(S, FVector(-2, 0, 226), FVector(9, 102, 2), RoofSheet);
}

void BuildPlaqueNamePlates(FRenderMeshSection& S)
{
    // Under the seven lines of 8 cm that start 186 cm up, left-aligned at y 84.
    for (int32 Line = 0; Line < 7; ++Line)
    {
        AddBox(S, FVector(3.4, 0, 182.0 - 8.6 * Line), FVector(0.4, 86, 3.6), Brass);
    }
}

void BuildSuggestionBox(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 49), FVector(5, 5, 49), Timber);
    AddBox(S, FVector(0, 0, 116), FVector(20.5, 27, 18), DoorGreen);
    // A sloped lid, the letter slot in it and a padlock on the front.
    AddBox(S, FVector(0, 0, 136), FVector(22, 29, 2), FeltGreen);
    AddBox(S, FVector(8, 0, 138.2), FVector(2, 14, 0.4), CardBlack);
    AddBox(S, FVector(21.2, 0, 127), FVector(0.8, 3, 3.5), Brass);
    AddBox(S, FVector(21.2, 0, 99.5), FVector(0.8, 24, 0.8), TrimWhite);
}

const FZorvContentRegistration GIncidentSign = SectionAsset("/Game/Zorvane/Art/Comedy/SM_IncidentSign", &BuildIncidentSign);
const FZorvContentRegistration GFlipCard = SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipCard", &BuildFlipCard);
const FZorvContentRegistration GFlipDigits[10] = {
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_0", [](FRenderMeshSection& S) { BuildFlipDigit(S, 0); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_1", [](FRenderMeshSection& S) { BuildFlipDigit(S, 1); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_2", [](FRenderMeshSection& S) { BuildFlipDigit(S, 2); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_3", [](FRenderMeshSection& S) { BuildFlipDigit(S, 3); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_4", [](FRenderMeshSection& S) { BuildFlipDigit(S, 4); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_5", [](FRenderMeshSection& S) { BuildFlipDigit(S, 5); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_6", [](FRenderMeshSection& S) { BuildFlipDigit(S, 6); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_7", [](FRenderMeshSection& S) { BuildFlipDigit(S, 7); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_8", [](FRenderMeshSection& S) { BuildFlipDigit(S, 8); }),
    SectionAsset("/Game/Zorvane/Art/Comedy/SM_FlipDigit_9", [](FRenderMeshSection& S) { BuildFlipDigit(S, 9); }),
};
const FZorvContentRegistration GPAHorn = SectionAsset("/Game/Zorvane/Art/Comedy/SM_PAHorn", &BuildPAHorn);
const FZorvContentRegistration GNoticeBoard = SectionAsset("/Game/Zorvane/Art/Comedy/SM_NoticeBoard", &BuildNoticeBoard);
const FZorvContentRegistration GNamePlates = SectionAsset("/Game/Zorvane/Art/Comedy/SM_PlaqueNamePlates", &BuildPlaqueNamePlates);
const FZorvContentRegistration GSuggestionBox = SectionAsset("/Game/Zorvane/Art/Comedy/SM_SuggestionBox", &BuildSuggestionBox);
} // namespace
