/*
 * Draws the reels, tape, guides, head and signal trace from fixed geometry held as constants,
 * building each shape as a path and then filling it or giving it a neon outline on the Canvas. The
 * tape's route is not stored but worked out from the packs and guides, so moving one of those
 * moves the tape with it. Later shapes cover earlier ones where they overlap, so the order of the
 * calls in the drawing functions is part of the picture.
 */
#include "Illustration.h"

#include "Palette.h"

namespace
{
    using Point = juce::Point<float>;

    struct Circle
    {
        Point centre;
        float radius;

        // Angles are in radians with y pointing down, so 0 lies to the right of the centre and
        // growing angles turn clockwise on screen: leftGuide.at (halfPi) is its lowest point,
        // (297, 257).
        Point at (float angle) const { return centre + Point (std::cos (angle), std::sin (angle)) * radius; }
    };

    struct Reel
    {
        // Both circles share a centre in the two reels below. The pack's radius decides where the
        // tape leaves or meets the reel.
        Circle flange, pack;
        // The angle of the first of the three spokes, in radians.
        float rotation;
    };

    const Reel supplyReel { { { 330.0f, 152.0f }, 56.0f }, { { 330.0f, 152.0f }, 41.0f }, 0.35f };
    const Reel takeUpReel { { { 470.0f, 152.0f }, 56.0f }, { { 470.0f, 152.0f }, 29.0f }, 1.2f };
    const Circle leftGuide { { 297.0f, 250.0f }, 7.0f };
    const Circle rightGuide { { 503.0f, 250.0f }, 7.0f };
    // The top edge, 257, equals the guides' centre plus their radius, 250 + 7, which is where the
    // tape runs level. Nothing links these numbers, so change them together.
    const juce::Rectangle<float> head { 385.0f, 257.0f, 30.0f, 24.0f };

    // Shared by three shapes: the hub's ring, the windows' inner edge (9 + 8 = 17) and the first
    // winding ring (9 + 4 = 13).
    constexpr float hubRadius = 9.0f;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Angle (screen coordinates, y down) of the normal to the common tangent of two circles on the
    // side where the normal's x has the given sign.
    float tangentNormal (const Circle& from, const Circle& to, float side)
    {
        // For a unit normal n the line touches both circles at centre + radius * n, so n's
        // component along d is the difference of the radii, and acos gives the angle between them.
        // The radii must not differ by more than the centres' distance, or acos yields NaN. From
        // the supply pack to the left guide, d is (-33, 98), base about 109 and spread about 71
        // degrees, so a is about 179 degrees, whose x is negative as asked.
        const auto d = to.centre - from.centre;
        const auto base = std::atan2 (d.y, d.x);
        const auto spread = std::acos ((from.radius - to.radius) / d.getDistanceFromOrigin());
        const auto a = base + spread;
        return (std::cos (a) * side > 0.0f) ? a : base - spread;
    }

    void addArc (juce::Path& path, const Circle& c, float from, float to)
    {
        constexpr int steps = 24;

        // Starts at 1 because the path already stands at the arc's first point. When to is smaller
        // than from the arc runs backwards, which the tape and the windows' inner edges rely on.
        for (int i = 1; i <= steps; ++i)
            path.lineTo (c.at (from + (to - from) * static_cast<float> (i) / steps));
    }

    // The tape leaves the supply pack on the left, wraps under both guides across the head's face
    // and climbs to the take-up pack on the right.
    juce::Path tapePath()
    {
        // One angle serves both ends of a tangent, so the straight runs join the arcs without a
        // kink.
        const auto down = tangentNormal (supplyReel.pack, leftGuide, -1.0f);
        const auto up = tangentNormal (rightGuide, takeUpReel.pack, 1.0f);
        const auto bottom = juce::MathConstants<float>::halfPi;

        juce::Path tape;
        tape.startNewSubPath (supplyReel.pack.at (down));
        tape.lineTo (leftGuide.at (down));
        addArc (tape, leftGuide, down, bottom);
        tape.lineTo (rightGuide.at (bottom));
        // The tape rounds this guide with a falling angle, from 90 degrees at the bottom to about
        // -6 degrees on the right. An end angle above bottom would send the arc the other way, so
        // a full turn is taken off it.
        addArc (tape, rightGuide, bottom, up > bottom ? up - twoPi : up);
        tape.lineTo (takeUpReel.pack.at (up));
        return tape;
    }

    // A window between two straight spokes of even width, so the reel reads as spoked, not as a fan.
    juce::Path window (const Circle& flange, float firstSpoke, float secondSpoke)
    {
        constexpr float spokeHalfWidth = 3.5f;
        const Circle outer { flange.centre, flange.radius - 8.0f };
        const Circle inner { flange.centre, hubRadius + 8.0f };
        // The angle that spans half a spoke's width grows towards the hub: about 4 degrees at
        // radius 48 but 12 degrees at radius 17. Using one angle for both edges would make the
        // spokes taper.
        const auto offset = [] (const Circle& c) { return std::asin (spokeHalfWidth / c.radius); };

        juce::Path p;
        p.startNewSubPath (outer.at (firstSpoke + offset (outer)));
        addArc (p, outer, firstSpoke + offset (outer), secondSpoke - offset (outer));
        p.lineTo (inner.at (secondSpoke - offset (inner)));
        // Runs back from the second spoke to the first, so the outline closes without crossing
        // itself.
        addArc (p, inner, secondSpoke - offset (inner), firstSpoke + offset (inner));
        p.closeSubPath();
        return p.createPathWithRoundedCorners (4.0f);
    }

    juce::Path windows (const Reel& reel)
    {
        juce::Path all;

        for (int i = 0; i < 3; ++i)
        {
            const auto spoke = reel.rotation + twoPi * static_cast<float> (i) / 3.0f;
            all.addPath (window (reel.flange, spoke, spoke + twoPi / 3.0f));
        }

        return all;
    }

    // Wound tape seen through the windows: a dark pack with fine winding rings.
    void drawPack (Canvas& canvas, const Reel& reel)
    {
        const auto& pack = reel.pack;
        canvas.fill (circle (pack.centre, pack.radius),
                     juce::ColourGradient (juce::Colour (0xff3a0914), pack.centre, juce::Colour (0xff1a040c),
                                           pack.centre + Point (pack.radius, 0.0f), true));

        // On the supply reel this gives 18 rings, from radius 13 to 40.2; the pack's edge at 41 is
        // drawn separately below.
        for (auto r = hubRadius + 4.0f; r < pack.radius; r += 1.6f)
        {
            juce::Path ring;
            juce::PathStrokeType (0.35f).createStrokedPath (ring, circle (pack.centre, r));
            canvas.fill (ring, Palette::redGlow.withAlpha (0.1f));
        }

        juce::Path edge;
        juce::PathStrokeType (1.0f).createStrokedPath (edge, circle (pack.centre, pack.radius));
        canvas.fill (edge, Palette::redGlow.withAlpha (0.55f));
    }

    void drawReel (Canvas& canvas, const Reel& reel)
    {
        const auto& flange = reel.flange;

        // The flange is smoked glass: it dims the tape behind it.
        canvas.fill (circle (flange.centre, flange.radius), juce::Colour (0xff050a16).withAlpha (0.82f));

        const auto openings = windows (reel);
        {
            // The clip keeps the pack inside the windows, and ends with this block so that the
            // outlines below are drawn whole.
            juce::Graphics::ScopedSaveState clip (canvas.graphics);
            canvas.graphics.reduceClipRegion (openings, canvas.toImage);
            drawPack (canvas, reel);
        }

        canvas.neon (circle (flange.centre, flange.radius), 1.6f, Palette::redGlow, Palette::redCore);
        canvas.neon (circle (flange.centre, flange.radius - 3.5f), 0.5f, Palette::redGlow.withAlpha (0.5f),
                     Palette::redCore.withAlpha (0.6f));
        canvas.neon (openings, 1.1f, Palette::redGlow, Palette::redCore);
        canvas.neon (circle (flange.centre, hubRadius), 1.3f, Palette::redGlow, Palette::redCore);
        canvas.fill (circle (flange.centre, 2.2f), Palette::redCore.interpolatedWith (juce::Colours::white, 0.5f));
    }

    void drawGuide (Canvas& canvas, const Circle& guide)
    {
        canvas.fill (circle (guide.centre, guide.radius), juce::Colour (0xff050a16));
        // The ring sits one unit inside the guide's radius, which is the line the tape follows.
        canvas.neon (circle (guide.centre, guide.radius - 1.0f), 1.0f, Palette::redGlow, Palette::redCore);
        canvas.fill (circle (guide.centre, 1.5f), Palette::redCore);
    }

    // A sine that the tape bends into ever harder saturation from left to right: what the plug-in does.
    juce::Path signalTrace()
    {
        constexpr float left = 318.0f, right = 482.0f, middle = 232.0f, amplitude = 11.0f, cycles = 4.5f;
        constexpr int steps = 400;

        juce::Path trace;

        for (int i = 0; i <= steps; ++i)
        {
            const auto t = static_cast<float> (i) / steps;
            // Drive climbs from 0.4 to 5.4. Dividing by tanh (drive) keeps the crests at full
            // amplitude while their shape flattens, and the 0.4 keeps that divisor from being zero
            // at the left end.
            const auto drive = 0.4f + 5.0f * t * t;
            const auto y = std::tanh (drive * std::sin (twoPi * cycles * t)) / std::tanh (drive);
            const Point p (left + (right - left) * t, middle - amplitude * y);

            if (i == 0)
                trace.startNewSubPath (p);
            else
                trace.lineTo (p);
        }

        return trace;
    }

    // The head sits under the tape; its gap glows where the tape is written.
    void drawHead (Canvas& canvas)
    {
        juce::Path body;
        // Only the bottom corners are rounded, so the flat top edge meets the tape.
        body.addRoundedRectangle (head.getX(), head.getY(), head.getWidth(), head.getHeight(), 4.0f, 4.0f,
                                  false, false, true, true);
        canvas.fill (body, juce::Colour (0xff04140e));
        canvas.neon (body, 1.2f, Palette::greenGlow, Palette::greenCore);

        juce::Path gap;
        gap.startNewSubPath (head.getCentreX(), head.getY());
        gap.lineTo (head.getCentreX(), head.getY() + 9.0f);
        canvas.neon (gap, 1.0f, Palette::greenGlow, Palette::greenCore);

        canvas.halo (circle ({ head.getCentreX(), head.getY() }, 3.0f), Palette::greenCore.withAlpha (0.9f), 6.0f);
        canvas.fill (circle ({ head.getCentreX(), head.getY() }, 1.6f), juce::Colours::white.withAlpha (0.9f));
    }
}

void drawIllustration (Canvas& canvas)
{
    // The tape goes first: the flanges then dim its ends near the packs, and the guides and head
    // are drawn over it.
    canvas.neon (tapePath(), 1.8f, Palette::greenGlow, Palette::greenCore);
    canvas.neon (signalTrace(), 1.0f, Palette::greenGlow.withAlpha (0.6f), Palette::greenCore.withAlpha (0.7f));
    drawReel (canvas, supplyReel);
    drawReel (canvas, takeUpReel);
    drawGuide (canvas, leftGuide);
    drawGuide (canvas, rightGuide);
    drawHead (canvas);
}
