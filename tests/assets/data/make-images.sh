#!/usr/bin/env bash
# Makes the image fixtures and the RGBA every reference decoder gives for them. Run from anywhere; it
# writes beside itself. Needs ImageMagick (convert) and the WebP tools (cwebp, dwebp), both installed by
# scripts/install-deps. The outputs are committed, so the tests need neither tool.
#
# source: 13 x 7 pixels, every colour different, alpha 0 in the two left columns, then a ramp, so that
# rows, columns, channel order and alpha all show.
set -euo pipefail
cd "$(dirname "$0")"
export MAGICK_TIME_LIMIT=60

convert -size 13x7 xc:black \
    -channel R -fx 'i/(w-1)' -channel G -fx 'j/(h-1)' -channel B -fx '((i*3+j*5)%7)/6' +channel \
    \( -size 13x7 xc:black -fx 'i<2 ? 0 : (i-1)/(w-2)*0.75 + j/(h-1)*0.25' \) \
    -alpha off -compose CopyOpacity -composite -define png:exclude-chunks=date,time PNG32:image-alpha.png
convert image-alpha.png -background white -flatten -define png:exclude-chunks=date,time PNG24:image-opaque.png

# Lossless containers keep the pixels; JPEG is written 4:4:4 so that only the inverse transform differs.
convert image-opaque.png -sampling-factor 1x1 -quality 95 -strip image.jpg
convert image-alpha.png \( image-opaque.png -negate \) -loop 0 -strip image-animated.gif
convert image-opaque.png -strip BMP3:image.bmp
# TGA is written top-down with its origin flag saying so: ImageMagick's rgba output keeps the stored row
# order, so only this form gives the reference in display order.
convert image-alpha.png -strip -type TrueColorAlpha -orient TopLeft TGA:image.tga
# PSD keeps its composite matted against white, and decoders undo the matte each their own way: the
# opaque file is compared whole, the one with alpha by its alpha and its opaque pixels.
convert image-opaque.png -strip PSD:image.psd
convert image-alpha.png -strip PSD:image-alpha.psd
cwebp -quiet -q 80 image-opaque.png -o image-lossy.webp
cwebp -quiet -lossless image-alpha.png -o image-lossless.webp
cwebp -quiet -q 80 -alpha_q 100 image-alpha.png -o image-lossy-alpha.webp

# The reference RGBA, 4 bytes per pixel, rows top to bottom.
for f in image-alpha.png image-opaque.png image.jpg image.bmp image.tga; do
    convert "$f" rgba:"$f.rgba"
done
convert 'image-animated.gif[0]' rgba:image-animated.gif.rgba
convert 'image.psd[0]' rgba:image.psd.rgba
convert 'image-alpha.psd[0]' rgba:image-alpha.psd.rgba
for f in image-lossy.webp image-lossless.webp image-lossy-alpha.webp; do
    dwebp -quiet -pam "$f" -o "$f.pam"
    # The PAM header ends with the ENDHDR line; the pixels follow.
    python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); i=d.index(b"ENDHDR\n")+7; open(sys.argv[2],"wb").write(d[i:])' \
        "$f.pam" "$f.rgba"
    rm -f "$f.pam"
done
