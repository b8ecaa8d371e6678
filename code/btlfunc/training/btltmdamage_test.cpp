/*
 * Feeds the damage panel hand-made hit summaries and checks its stored lines, texts and drawing
 * conditions. The summaries come from one helper that moves both counters together, so a repeated
 * hit number stands for a frame without news. The panel tests keep one panel over several updates,
 * and the order of those updates decides the expected values.
 */
#include "code/btlfunc/training/btltmdamage.h"

#include <gtest/gtest.h>

namespace {

// Base damage is damage + 10, so a mix-up of the two shows; the last correction of 250 lies above
// the cap of 100.
DAMAGE_PANEL_SOURCE Hit(int32_t hits, int32_t damage, int32_t gauge, int32_t lastDamage = 0)
{
    DAMAGE_PANEL_SOURCE s;
    s.comboActive = 1;
    s.hitCounter = hits;
    s.secondCounter = hits;
    s.comboDamage = damage;
    s.comboBaseDamage = damage + 10;
    s.comboGauge = gauge;
    s.comboCorrection = 80;
    s.lastDamage = lastDamage;
    s.lastCorrection = 250;
    return s;
}

} // namespace

TEST(DamagePanel, BestLineCapsAndEqualDamageNeedsMoreGauge)
{
    CBtlTM_DamageDisp d;
    d.Update(Hit(1, 1000, 500));
    EXPECT_EQ(d.bestDamage, 1000);
    EXPECT_EQ(d.bestGauge, 500);
    EXPECT_EQ(d.bestBaseDamage, 1010);
    EXPECT_EQ(d.lastCorrection, 100);  // above 100 shows 100

    // A later combo of equal damage: replaced only with more gauge.
    d.Update(Hit(2, 1000, 400));
    EXPECT_EQ(d.bestGauge, 500);
    d.Update(Hit(3, 1000, 600));
    EXPECT_EQ(d.bestGauge, 600);

    // Over 99999: the combo and best lines cap, the last hit keeps its true value.
    d.Update(Hit(4, 123456, 0, 123456));
    EXPECT_EQ(d.comboDamage, 99999);
    EXPECT_EQ(d.bestDamage, 99999);
    EXPECT_EQ(d.lastDamage, 123456);
    // Four texts a line: index 0 is the last hit's damage and index 4 the combo's.
    EXPECT_EQ(d.Texts()[0].text, "  123456");
    EXPECT_EQ(d.Texts()[4].text, "   99999");

    // Nothing new seen: nothing changes.
    CBtlTM_DamageDisp before = d;
    d.Update(Hit(4, 5, 0));
    EXPECT_EQ(d.comboDamage, before.comboDamage);
}

TEST(DamagePanel, ClearWaitsForTheComboToEnd)
{
    CBtlTM_DamageDisp d;
    d.Update(Hit(1, 700, 100));
    d.clearRequest = 1;
    // The same counters with the combo still active: neither a refresh nor the clear happens.
    d.Update(Hit(1, 700, 100));
    EXPECT_EQ(d.bestDamage, 700);
    DAMAGE_PANEL_SOURCE ended = Hit(1, 700, 100);
    ended.comboActive = 0;
    d.Update(ended);
    EXPECT_EQ(d.clearRequest, 0);
    EXPECT_EQ(d.bestDamage, 0);
    EXPECT_EQ(d.comboDamageSeen, 0);
    EXPECT_EQ(d.hitMark, 1);  // the marks stay, so the next hit counts afresh
    // The best line is 0 after the clear, so 300 wins although the earlier combo did 700.
    d.Update(Hit(2, 300, 0));
    EXPECT_EQ(d.bestDamage, 300);
}

TEST(DamagePanel, GaugeTextsAndDrawingGates)
{
    EXPECT_EQ(FormatGaugeValue(0), "    0");
    EXPECT_EQ(FormatGaugeValue(9999), " 0.99");
    EXPECT_EQ(FormatGaugeValue(10000), " 1.00");
    EXPECT_EQ(FormatGaugeValue(12500), " 1.25");

    CBtlTM_DamageDisp d;
    int32_t hidden = 0;
    // The panel keeps the address, so changing the variable acts on the next Draw.
    d.ownerHidden = &hidden;
    int drawn = 0;
    auto sink = [&](const CBtlTM_DamageDisp::Text&) { ++drawn; };
    d.Draw(true, sink);
    EXPECT_EQ(drawn, 0);  // not visible
    d.visible = 1;
    d.Draw(false, sink);
    EXPECT_EQ(drawn, 0);  // cockpit hidden
    hidden = 1;
    d.Draw(true, sink);
    EXPECT_EQ(drawn, 0);
    hidden = 0;
    d.Draw(true, sink);
    EXPECT_EQ(drawn, 12);
}
