; Cartivo menu program ("REROZO"): the 32 KiB Game Boy ROM written at the start
; of a card page that holds several games.
;
; At power-on it looks at the start of every 16 KiB bank from FIRST_BANK to
; LAST_BANK for a game (the complete boot logo in its header), lists the games
; by the 15 bytes of their titles (a game without one by its place and size),
; lets the player pick one with Up/Down
; (Left/Right move a screen at a time) and starts it with A. The card contract
; it relies on is in contract.inc and docs/menu-card-contract.md.
;
; Everything the menu runs lives in bank 0 (0x0000-0x3FFF), because it pages
; the games' banks in and out of 0x4000-0x7FFF while it scans them.
; Interrupts stay disabled from start to launch.

	.module menu
	.include "contract.inc"

; ---------------------------------------------------------------- hardware
rP1   = 0x00              ; I/O registers, addressed with ldh
rLCDC = 0x40
rSTAT = 0x41
rLY   = 0x44
rVBK  = 0x4F
rBCPS = 0x68
rBCPD = 0x69
rOCPS = 0x6A
rOCPD = 0x6B

LCDC_ON = 0x91            ; LCD on, tiles at 0x8000, map at 0x9800, background on (as the boot ROM leaves it)
VBLANK_LINE = 144
BG_MAP = 0x9800
MAP_W = 32

KEY_A     = 0x01          ; bits of the key byte read_keys returns
KEY_RIGHT = 0x10
KEY_LEFT  = 0x20
KEY_UP    = 0x40
KEY_DOWN  = 0x80
KEY_DIRS  = 0xF0
REPEAT_DELAY = 24         ; frames a direction is held before it repeats
REPEAT_RATE  = 5          ; frames between repeats

; ---------------------------------------------------------------- screen
TILE_CURSOR  = 0x01       ; special tiles of font.inc; 0x20..0x7E are the characters
TILE_UP      = 0x02
TILE_DOWN    = 0x03
TILE_SPACE   = 0x20
TILE_UNKNOWN = 0x7F
FONT_TILES   = 128

SCREEN_W   = 20
SCREEN_H   = 18
LIST_ROW   = 2            ; first row of the list
LIST_ROWS  = 14           ; games shown at once
CURSOR_COL = 1
TITLE_COL  = 3
ARROW_COL  = 19
TITLE_LEN  = 15
COUNT_ROW  = 17
SIZE_CODES = 8            ; ROM size codes with a size text (size_texts)
SIZE_TEXT  = 5            ; bytes per size text

; ---------------------------------------------------------------- work RAM
; LAUNCH_RAM .. LAUNCH_RAM+0x3F holds the launch routine once a game is chosen.
SAVED_REGS  = LAUNCH_RAM + 0x40  ; F A C B E D L H as the boot ROM left them
game_count  = LAUNCH_RAM + 0x48
cursor      = LAUNCH_RAM + 0x49  ; index of the chosen game
top         = LAUNCH_RAM + 0x4A  ; index of the first game on the screen
key_prev    = LAUNCH_RAM + 0x4B
key_timer   = LAUNCH_RAM + 0x4C
cgb_mode    = LAUNCH_RAM + 0x4D  ; 1 when running in Game Boy Color mode
GAME_BANKS  = 0xC100             ; first bank of each game found (256-byte aligned)
GAME_TITLES = 0xC200             ; 16 bytes per game: title, zero-terminated
SHADOW      = 0xD200             ; the 20x18 screen, composed here, then copied to the map
STACK_TOP   = 0xE000

	.area ROM (ABS)

; ---------------------------------------------------------------- header
	.org 0x0100
entry::
	nop
	jp start

	.org 0x0104
logo::                    ; the complete boot logo; also what a game's header is compared with
	.db 0xCE,0xED,0x66,0x66,0xCC,0x0D,0x00,0x0B,0x03,0x73,0x00,0x83,0x00,0x0C,0x00,0x0D
	.db 0x00,0x08,0x11,0x1F,0x88,0x89,0x00,0x0E,0xDC,0xCC,0x6E,0xE6,0xDD,0xDD,0xD9,0x99
	.db 0xBB,0xBB,0x67,0x63,0x6E,0x0E,0xEC,0xCC,0xDD,0xDC,0x99,0x9F,0xBB,0xB9,0x33,0x3E
logo_end::

	.org 0x0134
	.ascii "ZA16D"        ; 0x134 title
	.db 0,0,0,0,0,0,0,0,0,0  ; 0x139-0x142 rest of the title
	.db 0x00             ; 0x143 colour flag (the program writes 0x80 for the Color option)
	.db 0x00,0x00        ; 0x144 new licensee code: none
	.db 0x00             ; 0x146 SGB flag: no Super Game Boy functions
	.db 0x00             ; 0x147 cartridge type: ROM only
	.db 0x00             ; 0x148 ROM size: 32 KiB
	.db 0x00             ; 0x149 RAM size: none
	.db 0x01             ; 0x14A destination: overseas
	.db 0xF6             ; 0x14B old licensee code: no licensee, the value that makes the checksum 0xA9
	.db 0x01             ; 0x14C version
	.db 0xA9             ; 0x14D header checksum (0x29 with the colour flag 0x80)
	.db 0x00,0x00        ; 0x14E global checksum, written by the build (menu-finish)

; ---------------------------------------------------------------- start
	.org 0x0150
start::
	; Keep the registers exactly as the boot ROM left them for this model
	; (A = 0x01 on the monochrome models, 0x11 on a Color model, ...):
	; launch_routine gives them back to the game.
	ld sp,#SAVED_REGS+8
	push hl
	push de
	push bc
	push af
	ld sp,#STACK_TOP
	di

	; Game Boy Color mode: a Color model (A = 0x11) that ran us with the
	; colour flag set in our header.
	xor a
	ld (cgb_mode),a
	ld a,(SAVED_REGS+1)
	cp #0x11
	jr nz,start_mono
	ld a,(0x0143)
	and #0x80
	jr z,start_mono
	ld a,#1
	ld (cgb_mode),a
start_mono:
	xor a
	ld (cursor),a
	ld (top),a
	ld (key_timer),a
	ld a,#0xFF            ; keys held at power-on count only once released
	ld (key_prev),a

	call lcd_off
	call load_font
	ld hl,#BG_MAP
	ld bc,#0x0800         ; both maps
	ld e,#TILE_SPACE
	call fill
	ld a,(cgb_mode)
	or a
	call nz,cgb_setup
	call scan_games

	ld a,(game_count)
	or a
	jr z,no_games
	call draw_list
	call present
	ld a,#LCDC_ON
	ldh (rLCDC),a

main_loop:
	call wait_frame
	call read_keys        ; a = keys pressed this frame
	ld b,a
	and #KEY_A
	jp nz,start_game
	ld a,(cursor)
	ld c,a
	ld e,#1
	bit 7,b               ; Down
	call nz,move_down
	bit 6,b               ; Up
	call nz,move_up
	ld e,#LIST_ROWS
	bit 4,b               ; Right: a screen down
	call nz,move_down
	bit 5,b               ; Left: a screen up
	call nz,move_up
	ld a,(cursor)
	cp c
	jr z,main_loop
	ld a,c
	ld (cursor),a
	call fix_top
	call draw_list
	call present
	jr main_loop

no_games:
	call clear_shadow
	ld hl,#SHADOW + 0*SCREEN_W + 1
	ld de,#text_header
	call put_text
	ld hl,#SHADOW + 8*SCREEN_W + 3
	ld de,#text_empty
	call put_text
	call present
	ld a,#LCDC_ON
	ldh (rLCDC),a
no_games_idle:
	jr no_games_idle

; ---------------------------------------------------------------- launch
; A: copy launch_routine to LAUNCH_RAM and run it there with B = the first
; bank of the chosen game.
start_game:
	ld hl,#launch_routine
	ld de,#LAUNCH_RAM
	ld c,#launch_routine_end-launch_routine
sg_copy:
	ld a,(hl+)
	ld (de),a
	inc de
	dec c
	jr nz,sg_copy
	ld a,(cursor)
	ld hl,#GAME_BANKS
	ld l,a
	ld b,(hl)
	jp LAUNCH_RAM

; The one routine that starts a game; adapt it (and contract.inc) for a card
; that starts games differently. It runs from work RAM, because the card
; changes what the ROM area shows. In: B = the game's first 16 KiB bank.
; It must leave the registers as the boot ROM left them and end with SP =
; 0xFFFE and a jump to 0x0100. Position independent; at most 0x40 bytes.
launch_routine::
	ld a,#1
	ld (BANK_SELECT),a    ; the bank register back to 1, as at power-on
	ld a,b
	ld (LAUNCH_REG),a     ; the card maps the game: its bank 0 at 0x0000, bank 1 at 0x4000
	ld sp,#SAVED_REGS
	pop af                ; the registers as the boot ROM left them
	pop bc
	pop de
	pop hl
	ld sp,#0xFFFE
	jp 0x0100
launch_routine_end::

; ---------------------------------------------------------------- scan
; Looks at the start of every bank FIRST_BANK..LAST_BANK for the complete boot
; logo and records each game found: its bank and its title.
scan_games:
	xor a
	ld (game_count),a
	ld c,#FIRST_BANK
sc_bank:
	ld a,c
	ld (BANK_SELECT),a
	ld hl,#0x4104
	ld de,#logo
	ld b,#logo_end-logo
sc_cmp:
	ld a,(de)
	cp (hl)
	jr nz,sc_next
	inc hl
	inc de
	dec b
	jr nz,sc_cmp
	call add_game
sc_next:
	ld a,c
	cp #LAST_BANK
	jr z,sc_done
	inc c
	jr sc_bank
sc_done:
	ld a,#1               ; the bank register back to 1, as at power-on
	ld (BANK_SELECT),a
	ret

; C = bank whose header is mapped at 0x4100. Keeps C.
add_game:
	ld a,(game_count)
	ld e,a
	ld d,#0
	ld hl,#GAME_BANKS
	add hl,de
	ld (hl),c
	call title_slot       ; hl = GAME_TITLES + 16 * e
	ld de,#0x4134
	ld b,#TITLE_LEN
ag_copy:                  ; the 15 title bytes, cut at the first zero
	ld a,(de)
	or a
	jr z,ag_pad
	ld (hl+),a
	inc de
	dec b
	jr nz,ag_copy
ag_pad:                   ; zero the rest of the 16-byte slot
	inc b
	xor a
ag_zero:
	ld (hl+),a
	dec b
	jr nz,ag_zero
	ld a,(0x4134)         ; a title that starts with a byte that shows is a title:
	or a                  ; only one that starts empty or blank is looked at again
	jr z,ag_untitled
	cp #TILE_SPACE
	jr nz,ag_counted
ag_untitled:
	ld a,(game_count)
	ld e,a
	call name_untitled
ag_counted:
	ld hl,#game_count
	inc (hl)
	ret

; E = game index, its header mapped at 0x4100. A title that would show as an
; empty row (no bytes, or blanks only; several test ROMs have none) becomes
; "#N SIZE": the game's place in the list and the size its header gives
; ("#3 256K"), so that such rows can be told apart. Keeps C.
name_untitled:
	push bc
	ld b,e                ; b = index
	call title_slot       ; hl = the title slot
	push hl
nu_scan:
	ld a,(hl+)
	or a
	jr z,nu_blank         ; the end: nothing but blanks before it
	cp #TILE_SPACE
	jr z,nu_scan
	pop hl                ; a byte that shows: the title stays
	pop bc
	ret
nu_blank:
	pop hl
	ld (hl),#0x23         ; '#'
	inc hl
	ld a,b
	inc a
	call put_number
	ld a,(0x4148)         ; the header's ROM size code
	cp #SIZE_CODES
	jr nc,nu_end          ; a size it does not know: the place alone
	ld (hl),#TILE_SPACE
	inc hl
	ld e,a
	add a,a
	add a,a
	add a,e               ; a * 5: SIZE_TEXT bytes per size text
	ld e,a
	ld d,#0
	push hl
	ld hl,#size_texts
	add hl,de
	ld d,h
	ld e,l
	pop hl
	call put_text
nu_end:
	ld (hl),#0
	pop bc
	ret

; E = game index -> HL = its title slot. Keeps BC.
title_slot:
	ld l,e
	ld h,#0
	add hl,hl
	add hl,hl
	add hl,hl
	add hl,hl
	ld de,#GAME_TITLES
	add hl,de
	ret

; ---------------------------------------------------------------- cursor
; C = cursor; E = step. C += E, at most the last game.
move_down:
	ld a,(game_count)
	dec a
	ld d,a
	ld a,c
	add a,e
	jr c,md_clamp
	cp d
	jr c,md_ok
	jr z,md_ok
md_clamp:
	ld a,d
md_ok:
	ld c,a
	ret

; C -= E, at least 0.
move_up:
	ld a,c
	sub e
	jr nc,mu_ok
	xor a
mu_ok:
	ld c,a
	ret

; Scrolls so that the cursor is on the screen.
fix_top:
	ld a,(cursor)
	ld c,a
	ld a,(top)
	cp c
	jr c,ft_below
	ld a,c                ; cursor at or above the first row: it becomes the first
	ld (top),a
	ret
ft_below:
	add a,#LIST_ROWS
	cp c
	jr z,ft_scroll
	jr nc,ft_done
ft_scroll:                ; cursor below the last row: it becomes the last
	ld a,c
	sub #LIST_ROWS-1
	ld (top),a
ft_done:
	ret

; ---------------------------------------------------------------- drawing
; Composes the list screen in SHADOW.
draw_list:
	call clear_shadow
	ld hl,#SHADOW + 0*SCREEN_W + 1
	ld de,#text_header
	call put_text
	ld hl,#SHADOW + COUNT_ROW*SCREEN_W + 1
	ld a,(cursor)
	inc a
	call put_number
	ld a,#0x2F            ; '/'
	ld (hl+),a
	ld a,(game_count)
	call put_number
	ld hl,#SHADOW + COUNT_ROW*SCREEN_W + 12
	ld de,#text_start
	call put_text

	ld a,(top)
	ld c,a                ; c = game index
	ld hl,#SHADOW + LIST_ROW*SCREEN_W
	ld b,#LIST_ROWS
dl_row:
	ld a,(game_count)
	cp c
	jr z,dl_arrows
	push bc
	push hl
	ld a,(cursor)
	cp c
	jr nz,dl_title
	ld de,#CURSOR_COL
	add hl,de
	ld (hl),#TILE_CURSOR
	pop hl
	push hl
dl_title:
	ld de,#TITLE_COL
	add hl,de
	push hl
	ld e,c
	call title_slot
	ld d,h
	ld e,l
	pop hl
	call put_title
	pop hl
	pop bc
	ld de,#SCREEN_W
	add hl,de
	inc c
	dec b
	jr nz,dl_row
dl_arrows:
	ld a,(top)
	or a
	jr z,dl_no_up
	ld a,#TILE_UP
	ld (SHADOW + LIST_ROW*SCREEN_W + ARROW_COL),a
dl_no_up:
	ld a,(top)
	add a,#LIST_ROWS
	ld c,a
	ld a,(game_count)
	cp c
	jr z,dl_done
	jr c,dl_done
	ld a,#TILE_DOWN
	ld (SHADOW + (LIST_ROW+LIST_ROWS-1)*SCREEN_W + ARROW_COL),a
dl_done:
	ret

clear_shadow:
	ld hl,#SHADOW
	ld bc,#SCREEN_W*SCREEN_H
	ld e,#TILE_SPACE
	jp fill

; DE = title (at most 15 bytes, zero-terminated when shorter), HL = where.
put_title:
	ld b,#TITLE_LEN
pt_loop:
	ld a,(de)
	or a
	ret z
	cp #0x20
	jr c,pt_unknown
	cp #0x7F
	jr c,pt_put
pt_unknown:
	ld a,#TILE_UNKNOWN
pt_put:
	ld (hl+),a
	inc de
	dec b
	jr nz,pt_loop
	ret

; DE = zero-terminated text, HL = where.
put_text:
	ld a,(de)
	or a
	ret z
	ld (hl+),a
	inc de
	jr put_text

; A = 0..255 written in decimal at HL without leading zeros; HL moves on.
put_number:
	ld e,#0               ; 1 once a digit has been written
	ld d,#100
	call pn_digit
	ld d,#10
	call pn_digit
	add a,#0x30
	ld (hl+),a
	ret
pn_digit:
	ld c,#0
pn_sub:
	cp d
	jr c,pn_have
	sub d
	inc c
	jr pn_sub
pn_have:
	ld b,a
	ld a,c
	or e
	jr z,pn_skip
	ld a,c
	add a,#0x30
	ld (hl+),a
	ld e,#1
pn_skip:
	ld a,b
	ret

; Copies SHADOW to the background map, writing only while video RAM is free
; (modes 0 and 1; with the LCD off the mode reads 0).
present:
	ld hl,#SHADOW
	ld de,#BG_MAP
	ld c,#SCREEN_H
pr_row:
	ld b,#SCREEN_W
pr_col:
	ldh a,(rSTAT)
	and #0x02
	jr nz,pr_col
	ld a,(hl+)
	ld (de),a
	inc de
	dec b
	jr nz,pr_col
	ld a,e
	add a,#MAP_W-SCREEN_W
	ld e,a
	ld a,d
	adc a,#0
	ld d,a
	dec c
	jr nz,pr_row
	ret

; ---------------------------------------------------------------- video setup
lcd_off:
	ldh a,(rLCDC)
	bit 7,a
	ret z
lo_wait:                  ; only in vertical blank
	ldh a,(rLY)
	cp #VBLANK_LINE
	jr c,lo_wait
	ldh a,(rLCDC)
	res 7,a
	ldh (rLCDC),a
	ret

; font_table (1 bit per pixel) to tiles 0..127 at 0x8000, colour 3 on colour 0.
load_font:
	ld hl,#0x8000
	ld de,#font_table
	ld bc,#FONT_TILES*8
lf_loop:
	ld a,(de)
	inc de
	ld (hl+),a
	ld (hl+),a
	dec bc
	ld a,b
	or c
	jr nz,lf_loop
	ret

; Color mode: plain attributes and grey palettes (also what a monochrome-only
; game started from here sees, since the Color model stays in Color mode).
cgb_setup:
	ld a,#1
	ldh (rVBK),a
	ld hl,#BG_MAP
	ld bc,#0x0800
	ld e,#0
	call fill
	xor a
	ldh (rVBK),a
	ld a,#0x80
	ldh (rBCPS),a
	ld c,#rBCPD
	call cg_palettes
	ld a,#0x80
	ldh (rOCPS),a
	ld c,#rOCPD
cg_palettes:              ; eight palettes of grey_palette to the data port at 0xFF00+C
	ld b,#8
cg_pal:
	ld hl,#grey_palette
	ld e,#8
cg_byte:
	ld a,(hl+)
	ldh (c),a
	dec e
	jr nz,cg_byte
	dec b
	jr nz,cg_pal
	ret

grey_palette:
	.dw 0x7FFF, 0x56B5, 0x294A, 0x0000

; HL = where, BC = how many, E = value.
fill:
	ld a,e
	ld (hl+),a
	dec bc
	ld a,b
	or c
	jr nz,fill
	ret

; ---------------------------------------------------------------- timing, keys
; Returns at the start of the next vertical blank (LCD on).
wait_frame:
	ldh a,(rLY)
	cp #VBLANK_LINE
	jr z,wait_frame
wf_enter:
	ldh a,(rLY)
	cp #VBLANK_LINE
	jr nz,wf_enter
	ret

; A = keys pressed since the last call (KEY_* bits); a held direction repeats.
read_keys:
	ld a,#0x20            ; direction keys
	ldh (rP1),a
	ldh a,(rP1)
	ldh a,(rP1)
	cpl
	and #0x0F
	swap a
	ld b,a
	ld a,#0x10            ; buttons
	ldh (rP1),a
	ldh a,(rP1)
	ldh a,(rP1)
	ldh a,(rP1)
	ldh a,(rP1)
	cpl
	and #0x0F
	or b
	ld b,a                ; b = keys down now
	ld a,#0x30
	ldh (rP1),a
	ld a,(key_prev)
	ld c,a
	ld a,b
	ld (key_prev),a
	ld a,c
	cpl
	and b                 ; newly pressed
	jr z,rk_held
	ld c,a
	ld a,#REPEAT_DELAY
	ld (key_timer),a
	ld a,c
	ret
rk_held:                  ; repeats only a direction pressed while the menu ran
	ld hl,#key_timer
	ld a,b
	and #KEY_DIRS
	jr z,rk_disarm
	ld a,(hl)
	or a
	ret z
	dec (hl)
	jr nz,rk_none
	ld (hl),#REPEAT_RATE
	ld a,b
	and #KEY_DIRS
	ret
rk_disarm:
	ld (hl),a
rk_none:
	xor a
	ret

; ---------------------------------------------------------------- data
text_header:
	.asciz "CARTIVO GAME MENU"
text_start:
	.asciz "A:START"
text_empty:
	.asciz "NO GAMES FOUND"
; The ROM size codes 0..SIZE_CODES-1 as the program shows sizes (kilobits,
; megabits from 1M), SIZE_TEXT bytes each, zero-terminated.
size_texts:
	.asciz "256K"
	.asciz "512K"
	.ascii "1M"
	.db 0,0,0
	.ascii "2M"
	.db 0,0,0
	.ascii "4M"
	.db 0,0,0
	.ascii "8M"
	.db 0,0,0
	.ascii "16M"
	.db 0,0
	.ascii "32M"
	.db 0,0

	.include "font.inc"

code_end::
