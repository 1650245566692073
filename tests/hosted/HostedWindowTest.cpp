// The plug-in's window as the VST3 and LV2 hosts embed it, on a real X display: it opens at
// 864 x 440, the host may resize it, the aspect is kept, and the plug-in's own X window then
// shows the face scaled to fill it, as a screenshot of that window shows. Skipped without a display.

#include "HostTestSetup.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
    struct DisplayCloser
    {
        void operator() (Display* display) const { XCloseDisplay (display); }
    };

    // The deepest window under the host's, leaving out the 1 x 1 helper windows JUCE makes: the
    // one the plug-in made and paints into.
    ::Window deepestChild (Display* display, ::Window window, int depth = 0, int* deepest = nullptr)
    {
        int ownDeepest = -1;
        deepest = deepest != nullptr ? deepest : &ownDeepest;
        ::Window found = 0, root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.width > 1 && depth > *deepest)
        {
            *deepest = depth;
            found = window;
        }

        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
                if (const auto below = deepestChild (display, children[i], depth + 1, deepest); below != 0)
                    found = below;

            XFree (children);
        }

        return found;
    }

    juce::Image screenshot (Display* display, ::Window window)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, window, &attributes);
        auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                                 static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);

        if (image == nullptr)
            return {};

        juce::Image copy (juce::Image::RGB, attributes.width, attributes.height, false);

        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                copy.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((pixel >> 16) & 0xff),
                                                     static_cast<juce::uint8> ((pixel >> 8) & 0xff),
                                                     static_cast<juce::uint8> (pixel & 0xff)));
            }

        XDestroyImage (image);
        return copy;
    }

    // Mean difference per channel, in steps of 255, between the face in a screenshot of the whole
    // window and the artwork at the same scale, over the artwork's top band (title and wordmark),
    // where no control lies.
    double titleBandDifference (const juce::Image& window, const juce::Image& artwork, double scale)
    {
        const auto faceTop = juce::roundToInt (40 * scale);
        const auto width = juce::roundToInt (800 * scale), band = juce::roundToInt (70 * scale);
        const auto expected = artwork.rescaled (width, juce::roundToInt (400 * scale), juce::Graphics::highResamplingQuality);
        double sum = 0.0;

        for (int y = 0; y < band; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto a = window.getPixelAt (x, faceTop + y), b = expected.getPixelAt (x, y);
                sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
            }

        return sum / (3.0 * width * band);
    }

    // Xlib's default handler ends the process at the first error; the window's own code may ask for
    // an atom a bare X server lacks, which is no fault of the window.
    int errorsSeen = 0;
    int countError (Display*, XErrorEvent*) { ++errorsSeen; return 0; }

    void turnMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    class HostedWindow : public ::testing::TestWithParam<const char*>
    {
    };

    TEST_P (HostedWindow, OpensAtOneHundredPercentAndScalesWithTheHostsWindow)
    {
        std::unique_ptr<Display, DisplayCloser> display { XOpenDisplay (nullptr) };

        if (display == nullptr)
            GTEST_SKIP() << "no X display";

        const auto artwork = juce::ImageFileFormat::loadFrom (juce::File (CORVANE_ARTWORK));
        ASSERT_TRUE (artwork.isValid());

        // The size the window remembers from an earlier run would be the size it opens at.
        const auto rememberedSize = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                        .getChildFile ("Halvek/Corvane Mastering Tape Saturator/window.settings");
        rememberedSize.deleteFile();
        const juce::String format { GetParam() };

        auto plugin = HostTestSetup::load (format, 48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor { plugin->createEditorIfNeeded() };
        ASSERT_NE (editor, nullptr);

        XSetErrorHandler (countError);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->getPeer() != nullptr && editor->isShowing(); }));
        EXPECT_EQ (editor->getWidth(), 864);
        EXPECT_EQ (editor->getHeight(), 440);

        const auto hostWindow = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (editor->getPeer()->getNativeHandle()));

        struct Case
        {
            int askedWidth, askedHeight; // what the host's window offers
            int expectedWidth;           // what the plug-in takes: the largest window of its aspect that fits
        };

        // 100 % last, reached by a resize like the others.
        for (const auto& c : { Case { 1296, 660, 1296 }, Case { 1728, 700, 1375 }, Case { 1900, 1150, 1728 }, Case { 864, 440, 864 } })
        {
            SCOPED_TRACE (juce::String (c.askedWidth) + " x " + juce::String (c.askedHeight));
            editor->setSize (c.askedWidth, c.askedHeight);

            const auto scale = c.expectedWidth / 864.0;
            const auto expectedHeight = juce::roundToInt (440 * scale);
            const auto pluginWindowSize = [&]
            {
                XWindowAttributes attributes {};
                XGetWindowAttributes (display.get(), deepestChild (display.get(), hostWindow), &attributes);
                return juce::Point<int> { attributes.width, attributes.height };
            };
            const auto withinAPixel = [] (juce::Point<int> a, juce::Point<int> b)
            {
                return std::abs (a.x - b.x) <= 1 && std::abs (a.y - b.y) <= 1;
            };

            // The plug-in sizes and paints its window as its own message loop turns, later on a busy
            // machine: look until the window is right, for at most five seconds.
            juce::Image shot;
            double difference = 0.0;
            bool sized = false;

            for (int look = 0; look < 50; ++look)
            {
                turnMessageLoop (100);
                XSync (display.get(), False);

                // A VST3 view is a window of the plug-in's own, sized by its answer to the host; an
                // LV2 UI keeps the window the host gives it and draws the window that fits in its corner.
                sized = format != "VST3" || withinAPixel (pluginWindowSize(), { c.expectedWidth, expectedHeight });
                shot = screenshot (display.get(), hostWindow);
                difference = shot.isValid() ? titleBandDifference (shot, artwork, scale) : 255.0;

                if (sized && difference < 3.0)
                    break;
            }

            EXPECT_TRUE (sized) << "the plug-in's window is " << pluginWindowSize().toString();
            ASSERT_TRUE (shot.isValid());
            EXPECT_LT (difference, 3.0);

            juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile ("window-" + format + "-"
                                                                                    + juce::String (juce::roundToInt (scale * 100)) + ".png"));
            output.deleteFile();
            juce::FileOutputStream stream (output);
            juce::PNGImageFormat().writeImageToStream (shot, stream);
        }

        // The window remembers its last size once a resize has rested: let that happen before the
        // file goes, so the next format's window opens at 100 %.
        turnMessageLoop (700);
        editor.reset();
        turnMessageLoop (100);
        rememberedSize.deleteFile();
    }

    INSTANTIATE_TEST_SUITE_P (Formats, HostedWindow, ::testing::Values ("VST3", "LV2"));
}
