/* The capture libraries' interface, as the program binds it at load time.
 *
 * slidecapxp (the presentation program's newer object model) exports CaptureXP,
 * ExportAllSlidesXP, ExportSlideXP and GetDocumentSizeXP; slidecap2k (the older model)
 * exports the same four without the suffix. Every call is synchronous and must be made on the
 * thread that runs the application's event loop; the library pumps events while the slide
 * show runs.
 *
 * Texts are 8-bit strings owned by the caller, in UTF-8 (the encoding of file names and of
 * the program's texts on this system); none is kept after the call returns.
 */
#ifndef SLIDECAP_H
#define SLIDECAP_H

#if defined(SLIDECAP_BUILDING)
#define SLIDECAP_EXPORT __attribute__((visibility("default")))
#else
#define SLIDECAP_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The output aspect, read and written through a pointer by the capture call. */
typedef enum ASPECTRATE {
    ASPECTRATE_XGA = 0,  /* 4:3, size pairs' entry 0, scenario VERSION=02.00 */
    ASPECTRATE_WXGA = 1, /* 16:10, entry 1, VERSION=03.00 */
    ASPECTRATE_ASK = 99  /* let the user choose; the choice is written back */
} ASPECTRATE;

/* A size in pixels. */
typedef struct CAPSIZE {
    int cx;
    int cy;
} CAPSIZE;

/* Result codes: 0 success; 100-114 a failure the library has already shown in a message box
 * (its partial output removed); 200 the user cancelled (nothing shown). The message of a
 * code is the library's string 7900 + code; 102 and 108 are never returned. */
typedef enum CAPRESULT {
    CAPRESULT_OK = 0,
    CAPRESULT_START_FAILED = 100,      /* the presentation program cannot be started */
    CAPRESULT_BAD_VERSION = 101,       /* its object-model level is not this library's */
    CAPRESULT_NO_COM = 103,            /* its application events cannot be connected */
    CAPRESULT_OPEN_FAILED = 104,
    CAPRESULT_MKDIR_FAILED = 105,
    CAPRESULT_THUMBNAIL_FAILED = 106,
    CAPRESULT_NO_SLIDE_INFO = 107,     /* also: a slide index outside the presentation */
    CAPRESULT_SLIDE_CAPTURE_FAILED = 109, /* also: the show did not start */
    CAPRESULT_SHAPE_CAPTURE_FAILED = 110,
    CAPRESULT_SIT_WRITE_FAILED = 111,
    CAPRESULT_RVX_WRITE_FAILED = 112,
    CAPRESULT_TOO_MANY_ANIMATIONS = 113,
    CAPRESULT_INTERRUPTED = 114,       /* the show ended early, or the program was lost */
    CAPRESULT_CANCELLED = 200
} CAPRESULT;

/* Converts `presentation` into the scenario <folder>/<NAME>.SIT with its pictures and
 * animation scenarios in <folder>/<NAME>/ (NAME is `name` with ASCII letters upper-cased;
 * `folder` is used as given). `bgColor` is 0xRRGGBB; `jpegGrade` is the JPEG quality factor
 * (smaller is better); `wxgaQuestion` is asked (Yes/No) when the user picks WXGA.
 * `captureSizes` and `thumbSizes` each point to two sizes, indexed by aspect. */
SLIDECAP_EXPORT int CaptureXP(const char *folder, const char *name, const char *presentation,
                              unsigned long bgColor, int jpegGrade, const char *wxgaQuestion,
                              ASPECTRATE *aspect, const CAPSIZE *captureSizes,
                              const CAPSIZE *thumbSizes);
/* Every slide as SLIDEnnn.JPS (from 001) in the slide export folder: the private temporary
 * folder's "QVX TEMP/". */
SLIDECAP_EXPORT int ExportAllSlidesXP(const char *presentation, int jpegGrade, CAPSIZE canvas);
/* Slide `slideIndex` (from 0) as SLIDEnnn.JPS at `thumbSize` and SLIDEnnn.JPG at `pictureSize`
 * in the slide export folder. An index outside the presentation is a failure. */
SLIDECAP_EXPORT int ExportSlideXP(const char *presentation, int slideIndex, int jpegGrade,
                                  CAPSIZE pictureSize, CAPSIZE thumbSize);
/* The slide size in screen pixels (96 per inch); {0, 0} on any failure, with no message. */
SLIDECAP_EXPORT CAPSIZE GetDocumentSizeXP(const char *presentation);

SLIDECAP_EXPORT int Capture(const char *folder, const char *name, const char *presentation,
                            unsigned long bgColor, int jpegGrade, const char *wxgaQuestion,
                            ASPECTRATE *aspect, const CAPSIZE *captureSizes,
                            const CAPSIZE *thumbSizes);
SLIDECAP_EXPORT int ExportAllSlides(const char *presentation, int jpegGrade, CAPSIZE canvas);
SLIDECAP_EXPORT int ExportSlide(const char *presentation, int slideIndex, int jpegGrade,
                                CAPSIZE pictureSize, CAPSIZE thumbSize);
SLIDECAP_EXPORT CAPSIZE GetDocumentSize(const char *presentation);

#ifdef __cplusplus
}
#endif

#endif /* SLIDECAP_H */
