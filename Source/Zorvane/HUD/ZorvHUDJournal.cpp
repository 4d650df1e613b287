// AZorvHUD's employee journal: quest pages with a card per active work order and the COMING
// LATER card, the RADIO & NOTES page and the RECORDS page, built from the game state, the
// registry and the world every frame.

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/HUD/ZorvJournalLayout.h"
#include "Zorvane/UI/ZorvMoneyText.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/Building/ZorvLoreNote.h"

#include <algorithm>

using namespace ZorvPalette;
using namespace ZorvHUDText;

namespace
{
constexpr EZorvUIFont Barlow = EZorvUIFont::Barlow;

// Holds one of two kinds of card, told apart by Order: set for an active work order, null for the
// COMING LATER card, which fills Later instead. Order points into the game state's own list, so a
// card must not outlive the draw call that made it.
struct FQuestCard
{
    const FZorvWorkOrderState* Order = nullptr;
    FString Header, Title;
    FLinearColor Colour;
    TArray<FString> Description, Flavour, Later;
    // Worked out before drawing and used to place the card, so it has to agree with the steps the
    // drawing loop takes.
    float Height = 0;
};

// A linear search for an exact name. The journal builds keys such as "Read." plus a note id and
// "Ach." plus an achievement id.
bool HasUnlock(const AZorvGameState& GameState, const FString& Key)
{
    const FName Name(Key);
    return std::find(GameState.Unlocks.begin(), GameState.Unlocks.end(), Name) != GameState.Unlocks.end();
}
} // namespace

// Lays out the quest cards before drawing anything, whichever page is open, because their number
// of pages decides what the current page number means. It then draws the frame and one of the
// three kinds of page. It can also close the journal on the controller.
void AZorvHUD::DrawJournal(AZorvPlayerController& Controller, const AZorvGameState& GameState)
{
    FZorvUIContext& Ui = UIContext;
    const float CW = Ui.ContentWidth();
    // The panel keeps 60 units free on each side up to a width of 1340. At 1920 that gives L = 290
    // and two columns of 614 with margins of 40 and a gap of 32, starting at 330 and 976.
    const float P = std::min(CW - 120, 1340.0f), L = (CW - P) / 2, Inner = P - 80, C = (P - 112) / 2;
    const float X1 = L + 40, X2 = X1 + C + 32;
    const UZorvContentRegistry* Registry = GameState.GetRegistry();

    // Quest cards first: their layout decides how many pages there are.
    TArray<FQuestCard> Cards;
    for (const FZorvWorkOrderState& Order : GameState.ActiveOrders)
    {
        const UZorvWorkOrderDef* Def = Order.Def.Get();
        // Orders without a definition get no card, so the drawing loop can use Order->Def without
        // another test.
        if (!Def)
        {
            continue;
        }
        FQuestCard Card;
        Card.Order = &Order;
        Card.Header = FString(Def->bSideQuest ? "SIDE JOB" : "WORK ORDER") + "  " + Str::ToUpper(Def->OrderId.ToString());
        Card.Title = Str::ToUpper(Def->Title.ToString());
        Card.Colour = ZorvHUD::OrderKindColour(*Def);
        Card.Description = Ui.WrapText(Def->Description.ToString(), 18, Barlow, C - 40, 4);
        if (!Def->Flavour.ToString().empty())
        {
            Card.Flavour = Ui.WrapText("Duruda: \xE2\x80\x9C" + Def->Flavour.ToString() + "\xE2\x80\x9D", 17, Barlow, C - 40, 3);
        }
        // Lines take 21.96 units in the description and 20.74 in the flavour, with the header, the
        // pips and the margins in the constant. Three description lines give 187.88, and two
        // flavour lines with them give 237.36. New content in a card must be added here as well as
        // below.
        Card.Height = 21.96f * float(Card.Description.size()) + (Card.Flavour.empty() ? 122 : 130 + 20.74f * float(Card.Flavour.size()));
        Cards.push_back(std::move(Card));
    }
    int32 MainDone = 0, MainTotal = 0, SideDone = 0, SideTotal = 0, Waiting = 0;
    TArray<FString> Later;
    TArray<const UZorvWorkOrderDef*> Defs;
    if (Registry)
    {
        for (const TObjectPtr<UZorvWorkOrderDef>& Def : Registry->WorkOrders)
        {
            if (Def)
            {
                Defs.push_back(Def.Get());
            }
        }
    }
    // A stable sort leaves definitions with equal SortOrder in registry order, so the list does
    // not jump about between frames.
    std::stable_sort(Defs.begin(), Defs.end(), [](const UZorvWorkOrderDef* A, const UZorvWorkOrderDef* B) { return A->SortOrder < B->SortOrder; });
    for (const UZorvWorkOrderDef* Def : Defs)
    {
        const bool bDone = std::find(GameState.CompletedOrders.begin(), GameState.CompletedOrders.end(), Def->OrderId) != GameState.CompletedOrders.end();
        (Def->bSideQuest ? SideTotal : MainTotal) += 1;
        // Finished orders leave the loop here, so an order that is done is not counted as waiting
        // as well.
        if (bDone)
        {
            (Def->bSideQuest ? SideDone : MainDone) += 1;
            continue;
        }
        if (GameState.IsOrderSkipped(Def))
        {
            ++Waiting;
            // Waiting counts main orders of any act, but only those of the current act are named
            // on the card. Side jobs are named whatever their act.
            if (Def->bSideQuest || Def->Act == GameState.CurrentAct)
            {
                Later.push_back(Ui.FitText(Def->OrderId.ToString() + "  " + Def->Title.ToString() + " - needs " +
                                               ZorvJournal::FeatureText(Def->RequiresFeature),
                                           17, Barlow, C - 40));
            }
        }
    }
    // Added last, so its place comes after the work orders in the list handed to PlaceCards. It
    // needs no card when nothing is held back for missing kit.
    if (!Later.empty())
    {
        FQuestCard Card;
        Card.Header = "COMING LATER";
        Card.Title = "NEEDS KIT THAT ISN'T ON SITE YET";
        Card.Colour = Times(Cream, 0.6f);
        Card.Later = Later;
        // The text starts 66 units down and 20 are left below it. Five lines give 189.7.
        Card.Height = 86 + 20.74f * float(Later.size());
        Cards.push_back(std::move(Card));
    }
    TArray<float> Heights;
    for (const FQuestCard& Card : Cards)
    {
        Heights.push_back(Card.Height);
    }
    // The places come back in the order of the heights, so Places[I] belongs to Cards[I]. Neither
    // list may be sorted or filtered after this.
    const TArray<FZorvJournalPlace> Places = ZorvJournal::PlaceCards(Heights);
    const int32 Q = ZorvJournal::QuestPages(Places);
    // Page numbers start at 0, so the first page after Q quest pages has the number Q: with two
    // quest pages it is 2. It is refreshed on each draw because the number of quest pages can
    // change.
    JournalRadioPage = Q;
    const int32 Page = std::max(Controller.JournalPage, 0);
    const ZorvJournal::EZorvJournalPage Kind = ZorvJournal::PageKind(Page, Q);
    // A page number that falls outside the journal closes it and winds it back to the first page.
    // This return has to stay above the theme switch, which would otherwise remain on.
    if (Kind == ZorvJournal::EZorvJournalPage::Closed)
    {
        Controller.bJournalOpen = false;
        Controller.JournalPage = 0;
        return;
    }

    // The theme is shared by the whole interface, so the old value is kept and put back in the
    // last line. A return added between the two would leave later drawing in paper colours.
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(true);
    // Starts left of the content area and spans the screen's width, so the margins beside the
    // content are dimmed too.
    Ui.FillRect(-Ui.ContentOffsetX / Ui.UIScale, 0, Ui.ScreenWidth(), 1080, Black(0.5f));
    Ui.FillChamferedPanel(L, 110, P, 860, 24, Times(Night, 0.95f), Times(Cream, 0.16f), 1, false);
    Ui.FillRect(L + 24, 110, P - 24, 3, Amber);
    Ui.DrawText("EMPLOYEE JOURNAL", X1, 140, 15, Amber, Semi, 220);
    const char* Tabs[] = {"QUESTS", "RADIO & NOTES", "RECORDS"};
    // Several quest pages share the first tab, so the tab index is not the page number.
    const int32 Active = Kind == ZorvJournal::EZorvJournalPage::Quests ? 0 : (Kind == ZorvJournal::EZorvJournalPage::RadioNotes ? 1 : 2);
    float TX = X1;
    for (int32 I = 0; I < 3; ++I)
    {
        // The returned width sets both the underline and the start of the next tab, 40 units
        // further on.
        const float TW = Ui.DrawText(Tabs[I], TX, 160, 34, I == Active ? Cream : Times(Cream, 0.4f), Bold, 40);
        if (I == Active)
        {
            Ui.FillRect(TX, 202, TW, 3, Amber);
        }
        TX += TW + 40;
    }
    Ui.DrawKeyText("[J] Next page  [Esc] Close", X1, 920, 16, 0.75f, false, true, Cream);
    // Counts from 1 for the reader, and the total adds the radio and records pages: page 0 with
    // two quest pages reads "PAGE 1 / 4".
    Ui.DrawText(Format("PAGE %d / %d", Page + 1, Q + 2), L + P - 40, 924, 15, Times(Cream, 0.5f), Semi, 160, 2);

    if (Kind == ZorvJournal::EZorvJournalPage::Quests)
    {
        const UZorvActDef* Act = GameState.GetActDef(GameState.CurrentAct);
        // An act without a definition falls back to a general heading, and its question line is
        // left out.
        Ui.DrawText(Act ? Format("ACT %d  \xC2\xB7  ", GameState.CurrentAct) + Str::ToUpper(Act->Title.ToString()) : FString("WORK ORDERS"), X1, 238, 26,
                    Cream, Bold, 40);
        if (Act)
        {
            Ui.DrawText(Ui.FitText(Act->Question.ToString(), 18, Barlow, Inner), X1, 272, 18, Times(Cream, 0.7f), Barlow);
        }
        const FString Summary = Format("MAIN WORK ORDERS %d / %d  \xC2\xB7  SIDE JOBS %d / %d  \xC2\xB7  WAITING ON KIT %d  \xC2\xB7  ", MainDone, MainTotal,
                                       SideDone, SideTotal, Waiting) +
                                Str::ToUpper(GameState.NextMilestoneText());
        Ui.DrawText(Ui.FitText(Summary, 14, Semi, Inner, 120), X1, 302, 14, Times(Cream, 0.5f), Semi, 120);
        if (Cards.empty())
        {
            Ui.DrawText("No work orders right now.", X1, 334, 19, Times(Cream, 0.6f), Barlow);
        }
        for (size_t I = 0; I < Cards.size(); ++I)
        {
            // Cards were placed over all the quest pages at once; only those on the open page are
            // drawn.
            if (Places[I].Page != Page)
            {
                continue;
            }
            const FQuestCard& Card = Cards[I];
            const float X = X1 + float(Places[I].Column) * (C + 32), Y = Places[I].Top, H = Card.Height;
            Ui.FillChamferedPanel(X, Y, C, H, 12, Times(Cream, 0.05f), Times(Cream, 0.12f), 1, false);
            Ui.DrawText(Card.Header, X + 20, Y + 16, 13, Card.Colour, Semi, 200);
            // The COMING LATER card has no order, so that test must come before the definition is
            // read. An order without a reward shows no amount.
            if (Card.Order && Card.Order->Def->RewardCents > 0)
            {
                Ui.DrawText("+" + ZorvUI::FormatMoney(Card.Order->Def->RewardCents, false), X + C - 20, Y + 14, 20, Green, Bold, 20, 2);
            }
            Ui.DrawText(Ui.FitText(Card.Title, 23, Bold, C - 40, 20), X + 20, Y + 36, 23, Cream, Bold, 20);
            // CY is the running height inside the card. Its steps are the ones counted in
            // Card.Height.
            float CY = Y + 66;
            if (Card.Order)
            {
                for (const FString& Line : Card.Description)
                {
                    Ui.DrawText(Line, X + 20, CY, 18, Times(Cream, 0.88f), Barlow);
                    CY += 21.96f;
                }
                CY += 10;
                const ZorvHUD::FZorvOrderPips Pips = ZorvHUD::OrderPips(*Card.Order);
                // Seven or more pips are drawn smaller so that the row leaves room for the text.
                // The smaller ones are moved down 2 units, which keeps them centred in the same
                // 18-unit row.
                const float Pip = Pips.Count < 7 ? 18.0f : 14.0f;
                const FLinearColor PipColour = Card.Order->Def->bSideQuest ? Card.Colour : Cream;
                const float RowW = Ui.DrawPips(X + 20, CY + (18 - Pip) / 2, Pips.Count, Pips.Filled, Pip, Pip, 4, PipColour, 1);
                const FString Progress = Str::ToUpper(ZorvHUD::WorkOrderProgressText(*Card.Order));
                // The progress text gets what the pips leave of the column, so it is cut sooner
                // when the row of pips is long.
                Ui.DrawText(Ui.FitText(Progress, 15, Semi, C - 60 - RowW, 60), X + 20 + RowW + 12, CY + 1, 15, Times(Cream, 0.75f), Semi, 60);
                if (!Card.Flavour.empty())
                {
                    // Moves past the row of pips. This step is counted only in the constant for
                    // cards with flavour text, 130 against 122.
                    CY += 34;
                    const FLinearColor Duruda = Times(AZorvGameState::SpeakerColor(EZorvRadioSpeaker::Duruda), 0.9f);
                    for (const FString& Line : Card.Flavour)
                    {
                        Ui.DrawText(Line, X + 20, CY, 17, Duruda, Barlow);
                        CY += 20.74f;
                    }
                }
            }
            else
            {
                for (const FString& Line : Card.Later)
                {
                    Ui.DrawText(Line, X + 20, CY, 17, Times(Cream, 0.6f), Barlow);
                    CY += 20.74f;
                }
            }
        }
    }
    else if (Kind == ZorvJournal::EZorvJournalPage::RadioNotes)
    {
        TArray<const UZorvStoryBeatDef*> Calls;
        if (Registry)
        {
            for (const TObjectPtr<UZorvStoryBeatDef>& Beat : Registry->StoryBeats)
            {
                // Beats for the start and end of a shift are left out of the log, as are those
                // that have not played yet.
                if (Beat && Beat->Trigger != EZorvBeatTrigger::ShiftStart && Beat->Trigger != EZorvBeatTrigger::ShiftEnd &&
                    GameState.HasStoryBeatPlayed(Beat.Get()))
                {
                    Calls.push_back(Beat.Get());
                }
            }
        }
        Ui.DrawText(Format("RADIO LOG  \xC2\xB7  %d CALLS, NEWEST FIRST", int32(Calls.size())), X1, 238, 15, Times(Cream, 0.6f), Semi, 160);
        float Y = 268;
        int32 Earlier = 0;
        // Walks backwards, so beats later in the registry are listed first.
        for (auto It = Calls.rbegin(); It != Calls.rend(); ++It)
        {
            const UZorvStoryBeatDef* Beat = *It;
            const TArray<FString> Lines = Ui.WrapText(Beat->Message.ToString(), 17, Barlow, C - 16, 4);
            // 34 is the 22 for the speaker plus the gap of 12. A call that would pass 906 is
            // counted and the loop goes on, so a shorter one may still fit: at Y = 840 three lines
            // would end at 936.22, but one line ends at 894.74.
            if (Y + 34 + 20.74f * float(Lines.size()) > 906)
            {
                ++Earlier;
                continue;
            }
            // A beat without a speaker of its own takes the general label for its kind.
            const FString Speaker = Beat->Speaker.ToString().empty() ? AZorvGameState::SpeakerLabel(Beat->SpeakerKind) : Beat->Speaker.ToString();
            Ui.DrawText(Str::ToUpper(ZorvHUD::ShortSpeakerLabel(Speaker)), X1, Y, 15, AZorvGameState::SpeakerColor(Beat->SpeakerKind), Bold, 140);
            Y += 22;
            for (const FString& Line : Lines)
            {
                Ui.DrawText(Line, X1, Y, 17, Times(Cream, 0.85f), Barlow);
                Y += 20.74f;
            }
            Y += 12;
        }
        if (Calls.empty())
        {
            Ui.DrawText("Nothing on the radio yet.", X1, 268, 18, Times(Cream, 0.6f), Barlow);
        }
        else if (Earlier > 0)
        {
            // The literal is split because A is a hex digit and would otherwise be read as part of
            // the escape before it.
            Ui.DrawText(Format("\xE2\x80\xA6" "AND %d EARLIER CALLS", Earlier), X1, 886, 14, Times(Cream, 0.5f), Semi, 140);
        }

        TArray<std::pair<float, const AZorvLoreNote*>> Notes;
        if (UWorld* World = GetWorld())
        {
            for (const AZorvLoreNote* Note : TActorRange<AZorvLoreNote>(World))
            {
                if (Note && !Note->NoteId.IsNone())
                {
                    // A note without a root component has no position to read and is sorted as if
                    // at height 0.
                    Notes.push_back({Note->GetRootComponent() ? float(Note->GetActorLocation().Z) : 0.0f, Note});
                }
            }
        }
        // Highest first, so the list runs from the surface downwards. Notes at equal height keep
        // the order in which the world gave them.
        std::stable_sort(Notes.begin(), Notes.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
        int32 Read = 0;
        for (const auto& [Z, Note] : Notes)
        {
            // A found note adds 1 and others add 0. This pass is separate from the drawing loop,
            // which stops when the column is full, so the heading still covers notes with no row.
            Read += HasUnlock(GameState, "Read." + Note->NoteId.ToString());
        }
        Ui.DrawText(Format("NOTES FOUND  \xC2\xB7  %d / %d", Read, int32(Notes.size())), X2, 238, 15, Times(Cream, 0.6f), Semi, 160);
        float NY = 268;
        for (const auto& [Z, Note] : Notes)
        {
            // Rows are 40 units apart, so the last one that fits starts at 868, the sixteenth.
            if (NY > 876)
            {
                break;
            }
            const bool bRead = HasUnlock(GameState, "Read." + Note->NoteId.ToString());
            Ui.FillRoundedRect(X2, NY, C, 34, 6, Times(Cream, bRead ? 0.06f : 0.025f));
            // The title stays hidden until the note has been read, but its depth is shown either
            // way as a hint where to look.
            Ui.DrawText(Ui.FitText(bRead ? Note->NoteTitle : FString("Not found yet"), 18, Barlow, C - 110), X2 + 14, NY + 5, 18,
                        bRead ? Cream : Times(Cream, 0.4f), Barlow);
            // Depth is the height below zero divided by 100: a Z of -1240 reads 12 M, and a note
            // above zero reads 0 M.
            Ui.DrawText(Format("%.0f M", double(std::max(-Z / 100, 0.0f))), X2 + C - 14, NY + 7, 16, Times(Cream, bRead ? 0.7f : 0.35f), Semi, 80, 2);
            NY += 40;
        }
    }
    else
    {
        TArray<const UZorvAchievementDef*> Achievements;
        int32 Earned = 0;
        if (Registry)
        {
            for (const TObjectPtr<UZorvAchievementDef>& A : Registry->Achievements)
            {
                if (A)
                {
                    Achievements.push_back(A.Get());
                    // Counted while collecting, so achievements below the cut-off of the list
                    // still count as earned.
                    Earned += HasUnlock(GameState, "Ach." + A->AchievementId.ToString());
                }
            }
        }
        std::stable_sort(Achievements.begin(), Achievements.end(),
                         [](const UZorvAchievementDef* A, const UZorvAchievementDef* B) { return A->SortOrder < B->SortOrder; });
        Ui.DrawText(Format("ACHIEVEMENTS  \xC2\xB7  %d / %d", Earned, Registry ? int32(Registry->Achievements.size()) : 0), X1, 238, 15,
                    Times(Cream, 0.6f), Semi, 160);
        float Y = 268;
        for (const UZorvAchievementDef* A : Achievements)
        {
            // Rows are 30 units apart, so twenty fit and the last starts at 838.
            if (Y > 846)
            {
                break;
            }
            const bool bEarned = HasUnlock(GameState, "Ach." + A->AchievementId.ToString());
            const bool bSecret = A->bHidden && !bEarned;
            if (bEarned)
            {
                Ui.FillRoundedRect(X1, Y + 4, 16, 16, 3, Green);
            }
            else
            {
                Ui.StrokeRoundedRect(X1, Y + 4, 16, 16, 3, 1.5f, Times(Cream, 0.4f));
            }
            const FString Title = bSecret ? FString("???") : Str::ToUpper(A->Title.ToString());
            const float TW = Ui.DrawText(Title, X1 + 28, Y, 19, bEarned ? Cream : Times(Cream, 0.45f), Bold, 30);
            if (!bSecret)
            {
                // The title's drawn width decides where the description starts and how much of it
                // fits.
                Ui.DrawText(Ui.FitText(A->Description.ToString(), 16, Barlow, C - 40 - TW), X1 + 28 + TW + 12, Y + 3, 16,
                            Times(Cream, bEarned ? 0.7f : 0.35f), Barlow);
            }
            Y += 30;
        }

        Ui.DrawText(Format("DISCOVERIES  \xC2\xB7  %d", int32(GameState.Discoveries.size())), X2, 238, 15, Times(Cream, 0.6f), Semi, 160);
        for (size_t I = 0; I < GameState.Discoveries.size(); ++I)
        {
            // The whole-number division puts two discoveries on a row: items 4 and 5 both give row
            // 2, at 368. Eleven rows fit, and the last icon ends at 806, just above the dividing
            // line at 814.
            const float DY = 268 + 50.0f * float(I / 2);
            if (DY > 786)
            {
                break;
            }
            const float DX = X2 + (I % 2 ? C / 2 : 0);
            const UZorvResourceDef* Resource = Registry ? Registry->FindResource(GameState.Discoveries[I]) : nullptr;
            Ui.DrawIcon(Resource ? IconForResource(Resource) : nullptr, DX, DY - 6, 44, 1, false);
            // A discovery that the registry cannot resolve is still listed, under its raw id and
            // with no icon.
            const FString Name = Resource ? Resource->DisplayName.ToString() : GameState.Discoveries[I].ToString();
            Ui.DrawText(Ui.FitText(Name, 18, Barlow, C / 2 - 60), DX + 52, DY + 6, 18, Cream, Barlow);
        }
        Ui.FillRect(X2, 814, C, 1, Times(Cream, 0.12f));
        const std::pair<const char*, FString> Totals[] = {
            {"EXCAVATED", Format("%.0f M\xC2\xB3", double(GameState.TotalExcavatedM3))},
            {"DEEPEST", Format("%.0f M", double(GameState.DeepestM))},
            {"BUILT", Format("%d", GameState.PiecesBuilt)},
            {"BLACKOUTS", Format("%d", GameState.Blackouts)},
            {"ROCKFALLS", Format("%d", GameState.Rockfalls)},
            {"INCIDENTS", Format("%d", GameState.Incidents)},
        };
        // Three totals to a row: index 4 lands in the second column of the second row, at 864. The
        // count of 6 has to follow the number of entries in Totals.
        for (int32 I = 0; I < 6; ++I)
        {
            const float TX2 = X2 + float(I % 3) * (C / 3), TY = 814 + 50.0f * float(I / 3);
            Ui.DrawText(Totals[I].first, TX2, TY, 13, Times(Cream, 0.5f), Semi, 160);
            Ui.DrawText(Totals[I].second, TX2, TY + 15, 22, Cream, Bold, 20);
        }
    }
    // Puts back the theme found on entry, which need not have been the plain one.
    FZorvUIContext::SetPaperTheme(bWasPaper);
}
