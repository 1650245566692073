/*
 * Paints the editor's face and a square icon from layered shapes placed in editor units. Later
 * layers cover earlier ones, so the call order in drawFace and drawIcon decides what stays
 * visible. Both share the background, vignette and illustration; the icon differs only in its
 * canvas scale and a shift of the graphics context, and leaves out the grain, lettering and knobs.
 * Transforms added to the context act after the canvas has scaled a shape, so their offsets are in
 * image pixels.
 */
#include "Face.h"

#include "Drawing.h"
#include "Illustration.h"
#include "Palette.h"

namespace
{
    constexpr int editorWidth = 800;
    constexpr int editorHeight = 400;
    constexpr float scale = 2.0f;

    struct Knob
    {
        const char* label;
        juce::Point<float> centre;
        float radius;
        juce::Colour colour;
        // labelTop is the y of the top of the label's ink and labelHeight the height of that ink,
        // both in editor units.
        float labelTop, labelHeight;
    };

    // Centres match the middle of each slider's knob area in the editor.
    const Knob knobs[] {
        { "INPUT", { 166.0f, 179.5f }, 76.0f, Palette::largeDisc, 264.0f, 19.0f },
        { "DRIVE", { 634.0f, 179.5f }, 76.0f, Palette::largeDisc, 264.0f, 19.0f },
        { "TEXTURE", { 160.5f, 342.0f }, 29.0f, Palette::smallDisc, 378.0f, 13.0f },
        { "COLOR", { 280.0f, 342.0f }, 29.0f, Palette::smallDisc, 378.0f, 13.0f },
        { "OVERSAMPLE", { 400.0f, 342.0f }, 29.0f, Palette::smallDisc, 378.0f, 13.0f },
        { "MIX", { 519.0f, 342.0f }, 29.0f, Palette::smallDisc, 378.0f, 13.0f },
        { "OUTPUT", { 639.0f, 342.0f }, 29.0f, Palette::smallDisc, 378.0f, 13.0f },
    };

    // Big enough to cover the face under any of the squashing transforms below.
    juce::Path everywhere()
    {
        // Spans y from -800 to 1200. Halved about y 200 it still reaches from -300 to 700, well
        // past the face's 0 to 400.
        juce::Path p;
        p.addRectangle (-editorWidth, -editorHeight * 2.0f, editorWidth * 3.0f, editorHeight * 5.0f);
        return p;
    }

    void drawBackground (Canvas& canvas)
    {
        const auto whole = everywhere();

        canvas.fill (whole, juce::ColourGradient::vertical (Palette::backgroundTop, 0.0f,
                                                            Palette::backgroundBottom, editorHeight));

        // A wide, faint violet-red bloom behind the reels, squashed to stay clear of the value boxes.
        juce::Graphics::ScopedSaveState state (canvas.graphics);
        // The pivot is multiplied by the canvas scale because toImage has already been applied to
        // the shape. The gradient is squashed along with the path, so its radius of 190 across
        // becomes about 118 down. The saved state drops the transform on return.
        canvas.graphics.addTransform (juce::AffineTransform::scale (1.0f, 0.62f, 400.0f * canvas.scale, 182.0f * canvas.scale));
        juce::ColourGradient bloom (Palette::centreGlow.withAlpha (0.34f), { 400.0f, 182.0f },
                                    Palette::centreGlow.withAlpha (0.0f), { 590.0f, 182.0f }, true);
        // A straight fade would still have an alpha of about 0.19 here; 0.15 makes the glow fall
        // faster near the centre and trail off more slowly.
        bloom.addColour (0.45, Palette::centreGlow.withAlpha (0.15f));
        canvas.fill (whole, bloom);
    }

    // Film grain, kept below one step of eight-bit colour on average, breaks up banding in the gradients.
    void addGrain (juce::Image& image)
    {
        // The fixed seed repeats the same grain on each run, so the artwork doesn't change between
        // builds of the image.
        juce::Random random (0x43525631);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                // Two uniform values summed give a triangular spread within 2.2 either side of
                // zero, with a mean size of about 0.73. One noise value serves all three channels,
                // so the grain shifts brightness and not hue.
                const auto noise = (random.nextFloat() + random.nextFloat() - 1.0f) * 2.2f;
                const auto c = pixels.getPixelColour (x, y);
                // The limit comes before the cast because 255 plus 1 would otherwise wrap to 0 and
                // leave black specks in bright areas.
                const auto shift = [noise] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v + noise))); };
                pixels.setPixelColour (x, y, juce::Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue())));
            }
    }

    // Darkened corners pull the eye to the middle.
    void drawVignette (Canvas& canvas)
    {
        const auto whole = everywhere();

        juce::Graphics::ScopedSaveState state (canvas.graphics);
        canvas.graphics.addTransform (juce::AffineTransform::scale (1.0f, 0.5f, 400.0f * canvas.scale, 200.0f * canvas.scale));
        juce::ColourGradient shade (juce::Colours::black.withAlpha (0.0f), { 400.0f, 200.0f },
                                    juce::Colours::black.withAlpha (0.45f), { 860.0f, 200.0f }, true);
        // Nothing darkens within 0.55 of the radius, which is 253 units across or 126.5 down. With
        // the squash undone the corners lie about 566 units out, beyond the end at 460, so they
        // take the full 0.45.
        shade.addColour (0.55, juce::Colours::black.withAlpha (0.0f));
        canvas.fill (whole, shade);
    }

    // Hairlines either side of the subtitle, fading outwards.
    void drawRules (Canvas& canvas)
    {
        for (const auto& [inner, outer] : { std::pair (252.0f, 140.0f), std::pair (548.0f, 660.0f) })
        {
            juce::Path rule;
            // The left rule has its inner end at the larger x, so the ends are sorted for the
            // rectangle. The gradient keeps them as inner and outer, which makes both rules fade
            // away from the subtitle.
            rule.addRectangle (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (inner, outer), 70.6f,
                                                                          juce::jmax (inner, outer), 71.4f));
            canvas.fill (rule, juce::ColourGradient (Palette::text.withAlpha (0.5f), { inner, 71.0f },
                                                     Palette::text.withAlpha (0.0f), { outer, 71.0f }, false));
        }
    }

    void drawTitles (Canvas& canvas, const FaceFonts& fonts)
    {
        canvas.fill (textFilling ("HALVEK", fonts.serif, { 16.0f, 18.0f, 144.0f, 14.0f }), Palette::text);
        canvas.fill (textFilling ("CORVANE", fonts.condensedBold, { 336.0f, 19.0f, 127.0f, 37.0f }), Palette::text);
        canvas.fill (textFilling ("MASTERING TAPE SATURATOR", fonts.condensed, { 264.0f, 64.0f, 272.0f, 14.0f }),
                     Palette::text.withAlpha (0.86f));
    }

    void drawKnob (Canvas& canvas, const Knob& knob, const juce::Font& font)
    {
        // Light spills from under the disc onto the panel below it, never up into its value box.
        canvas.halo (circle (knob.centre.translated (0.0f, knob.radius * 0.12f), knob.radius),
                     knob.colour.withAlpha (0.55f), knob.radius * 0.12f);
        // Drawn over the halo, so only the light beyond the disc's edge shows. At radius 76 the
        // halo is both shifted and blurred by 9.12, which puts its top one standard deviation
        // inside the disc.
        canvas.fill (circle (knob.centre, knob.radius), knob.colour);

        auto label = textOutline (knob.label, font, knob.labelHeight, 0.12f);
        // textOutline leaves the ink's top at zero, so labelTop serves directly as the vertical
        // shift, while the horizontal one centres the ink on the knob.
        label.applyTransform (juce::AffineTransform::translation (knob.centre.x - label.getBounds().getCentreX(),
                                                                  knob.labelTop));
        canvas.fill (label, Palette::text);
    }
}

juce::Image drawFace (const FaceFonts& fonts)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (editorWidth * scale), juce::roundToInt (editorHeight * scale), true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    Canvas canvas (g, scale);

    drawBackground (canvas);
    drawVignette (canvas);
    // Grain alters whatever pixels are already there, so it follows the gradients and precedes the
    // lettering and knobs, whose flat colours stay even.
    addGrain (image);
    drawRules (canvas);
    drawTitles (canvas, fonts);
    drawIllustration (canvas);

    for (const auto& knob : knobs)
        drawKnob (canvas, knob, fonts.condensed);

    return image;
}

juce::Image drawIcon (int size)
{
    // The square around the reels and the tape, clear of the titles and the knobs.
    const juce::Rectangle<float> area (264.0f, 52.5f, 272.0f, 272.0f);
    const auto iconScale = (float) size / area.getWidth();

    juce::Image image (juce::Image::RGB, size, size, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Brings the area's top-left corner to the image's origin. For a size of 136 the scale is 0.5
    // and the shift is -132 by -26.25 pixels.
    g.addTransform (juce::AffineTransform::translation (-area.getX() * iconScale, -area.getY() * iconScale));
    Canvas canvas (g, iconScale);

    drawBackground (canvas);
    drawVignette (canvas);
    drawIllustration (canvas);
    return image;
}
