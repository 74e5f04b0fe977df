/*
 * Keeps the canvas, the loaded picture and the widget in step. image_post records a new picture's
 * size, and realloc_canvas swaps the canvas blocks. do_draw fills fimage for the current view and
 * quantises it into uimage, then upd_rgb or upd_rgb_as_made has the widget redraw. bluescreen and
 * test_image make pictures of their own through the same stores.
 */
#include "view/canvas.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>

#include <cstdio>
#include <cstdlib>

#include "platform/bands.h"
#include "view/compose.h"
#include "view/font.h"
#include "view/hex_view.h"
#include "view/quantise.h"
#include "view/screen.h"
#include "view/text_view.h"
#include "view/zoom.h"

// The shown image is replaced before the bytes it wraps are freed, so the widget never draws
// from a freed block.
void replace_shown_image() {
  Fl_RGB_Image* old = fl_temp;
  // Three channels with a line delta of 0 mean tightly packed rows.
  fl_temp = new Fl_RGB_Image(uimage, width, height, 3, 0);
  if (picture_widget) picture_widget->image(fl_temp);
  delete old;
}

int realloc_canvas(int w, int h) {
  // 16 bytes are four floats per pixel.
  float* f = (float*)malloc((size_t)w * h * 16);
  unsigned char* u = (unsigned char*)malloc((size_t)w * h * 3);
  // The old uimage stays alive until the widget wraps the new block; fimage can go at once because
  // nothing wraps it.
  unsigned char* old_u = uimage;
  free(fimage);
  int failed = !f || !u;
  // On failure the canvas becomes 0 x 0 and the shown image wraps null.
  if (failed) {
    free(f);
    free(u);
    f = nullptr;
    u = nullptr;
    w = h = 0;
  }
  fimage = f;
  uimage = u;
  width = w;
  height = h;
  replace_shown_image();
  free(old_u);
  return failed;
}

long image_posts = 0;
long image_edits = 0;

void image_post(int w, int h, char recentre) {
  image_posts++;
  contentview = 1;
  image_xres = w;
  image_yres = h;
  if (recentre) {
    // Recentring picks the zoom that fits w x h in the canvas and resets the pan.
    zoom = find_best_zoom(w, h, width, height);
    shiftx = shifty = 0;
  }
  set_status("");
}

// Only the low byte of recentre counts, so 256 means no recentring.
void image_post_c(int w, int h, int recentre) { image_post(w, h, (char)(recentre & 0xff)); }

void do_draw() {
  if (view_is_hex()) {
    do_hexview();
  } else if (is_content_html() || is_content_text()) {
    do_textview();
  } else if (contentview == 0) {
    paint_gradient();
    quant_display(uimage, 0);
  } else if (contentview == 1) {
    // A reader that failed after sizing leaves no picture to compose: show the background.
    if (loaded_image_valid())
      image2frame(zoom);
    else
      paint_gradient();
    quant_display(uimage, 0);
  } else if (contentview == 3) {
    if (get_view_val() == 2) do_hexview();
  }
}

void upd_rgb(int new_size) {
  do_draw();
  // 1 after uimage was reallocated; otherwise the widget's cached copy is only invalidated.
  if (new_size)
    replace_shown_image();
  else if (fl_temp)
    fl_temp->uncache();
  if (picture_widget) picture_widget->redraw();
}

void upd_rgb_as_made(int piece_rows, int workers, const std::function<void(int, int)>& make) {
  const int rows = image_yres, piece = piece_rows < 1 ? 1 : piece_rows;
  if (workers < 1) workers = 1;
  // The conditions short-circuit, so image2frame_begin runs only for the loaded-image view with a
  // canvas.
  const bool follow = contentview == 1 && !view_is_hex() && !view_is_text() && uimage &&
                      image2frame_begin(zoom) && frame_rows_are_image_rows();
  if (!follow) {
    run_pieces(rows, piece, workers, make);
    upd_rgb(0);
    return;
  }
  // Each piece is composed into the canvas as soon as it is made.
  RowPieces made(rows, piece, [&](int y0, int y1) {
    make(y0, y1);
    image2frame_rows(y0, y1);
  });
  // The extra band, k == workers, quantises rows in order and waits for each row to be made.
  run_bands(workers + 1, [&](int k) {
    if (k == workers)
      quant_display_following(uimage, 0, [&](int y) { made.wait(y); });
    else
      made.work();
  });
  if (fl_temp) fl_temp->uncache();
  if (picture_widget) picture_widget->redraw();
}

void bluescreen(const char* message) {
  // The error picture is at least 800 x 600.
  int W = width > 800 ? width : 800, H = height > 600 ? height : 600;
  if (resize_loaded_image(W, H) != 0) {
    printf("memory error (blue)\n");
    return;
  }
  fill_pixels(img_content, (int64_t)W * H, 0.3f, 0.3f, 0.4f, 1.0f);
  image_post(W, H, 1);
  const char* word = "Error";
  // "Error" goes on character row 1 and the message on row 3, from column 1.
  for (int k = 0; word[k]; k++) print_char_img(1 + k, 1, (unsigned char)word[k]);
  for (int i = 0; message && message[i]; i++) print_char_img(1 + i, 3, (unsigned char)message[i]);
  do_draw();
  if (fl_temp) fl_temp->uncache();
  if (picture_widget) picture_widget->redraw();
}

void test_image(int mode) {
  if (resize_loaded_image(width, height) != 0) {
    printf("memory error (init img)\n");
    return;
  }
  // For -1 the loaded block is sized but left unwritten; only the canvas gets the gradient.
  if (mode == -1) {
    paint_gradient();
    return;
  }
  if (mode != 0 && mode != 1) return;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      // Mode 0 splits the rows into blue, green and red thirds from the top, each ramping across
      // x; mode 1 swaps the axes.
      double along = mode == 0 ? (double)y / height : (double)x / width;
      float f = (float)(mode == 0 ? (double)x / width : (double)y / height);
      float* p = img_content + 4L * (y * width + x);
      p[0] = p[1] = p[2] = 0;
      p[3] = 1;
      if (along < 0.33)
        p[2] = f;
      else if (along > 0.66)
        p[0] = f;
      else
        p[1] = f;
    }
}
