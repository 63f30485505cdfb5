; Script-Fu for the GIMP plug-in's tests, loaded into gimp-console's batch mode: each function
; opens a PNG file, calls plug-in-lumendrift on its layer and exports what the test compares.
; A failed call of the plug-in is caught and printed as "ld-failed: '<preset>'", so that what
; follows it still runs.

(define (ld-open path)
  (car (file-png-load RUN-NONINTERACTIVE path path)))

(define (ld-layer image)
  (car (gimp-image-get-active-drawable image)))

; The layer as it is, transparency and the colour of transparent pixels kept; nothing else
; written into the file.
(define (ld-export image path)
  (file-png-save2 RUN-NONINTERACTIVE image (ld-layer image) path path 0 6 0 0 0 0 0 0 1))

(define (ld-call image mode preset)
  (if (eq? (catch 'failed (plug-in-lumendrift mode image (ld-layer image) preset)) 'failed)
      (gimp-message (string-append "ld-failed: '" preset "'"))))

; The call on IN alone, not caught: when it fails, the batch command fails with its message.
(define (ld-bare in mode preset)
  (let ((image (ld-open in)))
    (plug-in-lumendrift mode image (ld-layer image) preset)
    (gimp-image-delete image)))

; Each call of CALLS, a list of (mode preset), in turn on the picture of IN, and the layer
; exported to OUT after each: the first to OUT-1.png, and so on.
(define (ld-calls in out calls)
  (let ((image (ld-open in)) (n 1))
    (for-each
      (lambda (call)
        (ld-call image (car call) (cadr call))
        (ld-export image (string-append out "-" (number->string n) ".png"))
        (set! n (+ n 1)))
      calls)
    (gimp-image-delete image)))

; The selection's 8-bit values over the image as a plain-text grey picture (PGM, "P2"), each
; as the selection holds it (gimp-drawable-get-pixel would give them gamma-encoded). Outside
; the selection's bounds every value is 0, and only the bounds are asked for.
(define (ld-save-selection image path)
  (let* ((width (car (gimp-image-width image)))
         (height (car (gimp-image-height image)))
         (bounds (cdr (gimp-selection-bounds image)))
         (port (open-output-file path)))
    (display "P2\n" port)
    (display (string-append (number->string width) " " (number->string height) "\n255\n") port)
    (do ((y 0 (+ y 1))) ((= y height))
      (do ((x 0 (+ x 1))) ((= x width))
        (display (if (and (>= x (car bounds)) (>= y (cadr bounds)) (< x (caddr bounds)) (< y (cadddr bounds)))
                     (number->string (car (gimp-selection-value image x y)))
                     "0")
                 port)
        (display "\n" port)))
    (close-output-port port)))

; PRESET applied to IN within a selection of the box X Y W H: a rectangle with a hard edge for
; a FEATHER of 0, else an ellipse feathered by FEATHER pixels. The result goes to OUT, the
; selection's values to MASK.
(define (ld-selected in out mask preset x y w h feather)
  (let ((image (ld-open in)))
    (gimp-context-push)
    (gimp-context-set-antialias (if (> feather 0) TRUE FALSE))
    (gimp-context-set-feather (if (> feather 0) TRUE FALSE))
    (gimp-context-set-feather-radius feather feather)
    (if (> feather 0)
        (gimp-image-select-ellipse image CHANNEL-OP-REPLACE x y w h)
        (gimp-image-select-rectangle image CHANNEL-OP-REPLACE x y w h))
    (gimp-context-pop)
    (ld-call image RUN-NONINTERACTIVE preset)
    (ld-export image out)
    (ld-save-selection image mask)
    (gimp-image-delete image)))

; What GIMP knows of the procedure, one "ld-..." message a line: its menu entry, the image
; types it takes, and its arguments (type number and name).
(define (ld-describe)
  (let ((found (gimp-plugins-query "lumendrift"))
        (info (gimp-procedural-db-proc-info "plug-in-lumendrift")))
    (gimp-message (string-append "ld-menu: " (car (list-ref found 1))))
    (gimp-message (string-append "ld-types: " (car (list-ref found 7))))
    (do ((n 0 (+ n 1))) ((= n (list-ref info 6)))
      (let ((argument (gimp-procedural-db-proc-arg "plug-in-lumendrift" n)))
        (gimp-message (string-append "ld-argument: " (number->string (car argument)) " " (cadr argument)))))))
