; A DOS stand-in of the Wildcat! export tool, for the tests of the DOSBox bridge.
;
;   UTIEXPRT N M FILE      (WCHOME set in the environment)
;
; Copies %WCHOME%\EXPORT\CONF<N>.TXT to FILE, prints one line naming both and exits with 0.
; %WCHOME%\EXPORT\CONF<N>.RC, when present, changes the ending after the copy: a first byte 'H'
; hangs (waits forever), decimal digits exit with that code (low 8 bits).
; Other exits: 1 no such conference, 2 bad command line or WCHOME unset, 3 FILE not written.
; Built with: nasm -f bin -o UTIEXPRT.COM utiexprt.asm

        cpu     8086
        org     100h

TAIL_LENGTH     equ 80h         ; PSP: length of the command tail
TAIL_TEXT       equ 81h         ; PSP: the command tail, ended by CR
ENV_SEGMENT     equ 2Ch         ; PSP: segment of the environment block
CHUNK           equ 0FE00h      ; bytes per read and write: nearly a whole segment
BUFFER_PARAS    equ 1000h       ; the buffer starts 64 KB above the program
STDOUT          equ 1
PATH_ROOM       equ 128         ; longest WCHOME taken
TAIL_ROOM       equ 128         ; a word of the tail is never longer than the tail

start:
        cld
        ; --- the command tail: N M FILE ---
        mov     si, TAIL_TEXT
        mov     cl, [TAIL_LENGTH]
        xor     ch, ch
        mov     bx, si
        add     bx, cx
        mov     byte [bx], 0            ; end the tail with 0 in place of CR
        mov     di, conf_text
        call    take_word
        jc      bad_usage
        mov     di, second_text
        call    take_word
        jc      bad_usage
        mov     di, file_name
        call    take_word
        jc      bad_usage

        ; --- WCHOME from the environment ---
        push    ds
        mov     ds, [ENV_SEGMENT]
        xor     si, si
.next_var:
        cmp     byte [si], 0
        je      .no_home
        mov     di, wchome_key
        mov     cx, wchome_key_length
        push    si
.compare:
        mov     al, [si]
        cmp     al, [cs:di]
        jne     .skip
        inc     si
        inc     di
        loop    .compare
        add     sp, 2                   ; matched: si is just past "WCHOME="
        mov     di, home_path
        mov     cx, PATH_ROOM
.copy_home:
        lodsb
        mov     [cs:di], al
        inc     di
        or      al, al
        jz      .copied_home
        loop    .copy_home
        pop     ds
        jmp     bad_usage               ; a WCHOME longer than any DOS path
.copied_home:
        pop     ds
        jmp     have_home
.skip:
        pop     si
.to_end:
        lodsb
        or      al, al
        jnz     .to_end
        jmp     .next_var
.no_home:
        pop     ds
        mov     dx, msg_no_home
        call    print_z
        mov     al, 2
        jmp     finish

have_home:
        ; source path: WCHOME\EXPORT\CONF<N>.TXT, the .RC path beside it
        mov     di, home_path
        call    z_end
        cmp     di, home_path
        je      .add_sep
        cmp     byte [di-1], '\'
        je      .no_sep
.add_sep:
        mov     al, '\'
        stosb
.no_sep:
        mov     si, export_part
        call    z_copy
        mov     si, conf_text
        call    z_copy
        mov     [stem_end], di
        mov     si, txt_ext
        call    z_copy

        ; --- copy ---
        mov     ax, 3D00h               ; open for reading
        mov     dx, home_path
        int     21h
        jc      no_conference
        mov     [source_handle], ax
        mov     ah, 3Ch                 ; create FILE
        xor     cx, cx
        mov     dx, file_name
        int     21h
        jc      not_written
        mov     [target_handle], ax
        mov     ax, cs
        add     ax, BUFFER_PARAS
        mov     ds, ax
.copy_chunk:
        mov     ah, 3Fh
        mov     bx, [cs:source_handle]
        mov     cx, CHUNK
        xor     dx, dx
        int     21h
        jc      .copy_failed
        or      ax, ax
        jz      .copied
        mov     cx, ax
        mov     ah, 40h
        mov     bx, [cs:target_handle]
        int     21h
        jc      .copy_failed
        cmp     ax, cx
        jne     .copy_failed
        jmp     .copy_chunk
.copy_failed:
        push    cs
        pop     ds
        jmp     not_written
.copied:
        push    cs
        pop     ds
        mov     ah, 3Eh
        mov     bx, [target_handle]
        int     21h
        jc      not_written
        mov     ah, 3Eh
        mov     bx, [source_handle]
        int     21h

        mov     dx, msg_done_1
        call    print_z
        mov     dx, conf_text
        call    print_z
        mov     dx, msg_done_2
        call    print_z
        mov     dx, home_path
        call    print_z
        mov     dx, msg_done_3
        call    print_z
        mov     dx, file_name
        call    print_z
        mov     dx, crlf
        call    print_z

        ; --- the ending: CONF<N>.RC, if there is one ---
        mov     di, [stem_end]
        mov     si, rc_ext
        call    z_copy
        mov     ax, 3D00h
        mov     dx, home_path
        int     21h
        jc      success
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, 7
        mov     dx, rc_text
        int     21h
        jc      .parsed
        mov     si, ax
        mov     byte [rc_text+si], 0
        cmp     byte [rc_text], 'H'
        je      hang
        mov     si, rc_text
        xor     bl, bl
.digit:
        lodsb
        sub     al, '0'
        jb      .parsed
        cmp     al, 9
        ja      .parsed
        xchg    al, bl
        mov     ah, 10
        mul     ah
        add     bl, al
        jmp     .digit
.parsed:
        mov     al, bl
        jmp     finish

success:
        xor     al, al
        jmp     finish

hang:
        sti
        hlt
        jmp     hang

no_conference:
        mov     dx, msg_none_1
        call    print_z
        mov     dx, conf_text
        call    print_z
        mov     dx, crlf
        call    print_z
        mov     al, 1
        jmp     finish

not_written:
        mov     dx, msg_not_written
        call    print_z
        mov     dx, file_name
        call    print_z
        mov     dx, crlf
        call    print_z
        mov     al, 3
        jmp     finish

bad_usage:
        mov     dx, msg_usage
        call    print_z
        mov     al, 2

finish:
        mov     ah, 4Ch
        int     21h

; Copies the next blank-separated word at si to di with a 0 end; carry set when there is none.
take_word:
.blank:
        lodsb
        cmp     al, ' '
        je      .blank
        cmp     al, 9
        je      .blank
        or      al, al
        jz      .none
.char:
        stosb
        lodsb
        cmp     al, ' '
        je      .ended
        cmp     al, 9
        je      .ended
        or      al, al
        jnz     .char
        dec     si
.ended:
        xor     al, al
        stosb
        clc
        ret
.none:
        dec     si
        stc
        ret

; di := the 0 that ends the text at di.
z_end:
        cmp     byte [di], 0
        je      .done
        inc     di
        jmp     z_end
.done:
        ret

; Appends the text at si to di, with its 0; di stays on that 0.
z_copy:
        lodsb
        stosb
        or      al, al
        jnz     z_copy
        dec     di
        ret

; Writes the 0-ended text at dx to standard output.
print_z:
        mov     di, dx
        call    z_end
        mov     cx, di
        sub     cx, dx
        mov     ah, 40h
        mov     bx, STDOUT
        int     21h
        ret

wchome_key      db "WCHOME="
wchome_key_length equ $ - wchome_key
export_part     db "EXPORT\CONF", 0
txt_ext         db ".TXT", 0
rc_ext          db ".RC", 0
crlf            db 13, 10, 0
msg_done_1      db "UTIEXPRT: conference ", 0
msg_done_2      db " from ", 0
msg_done_3      db " to ", 0
msg_none_1      db "UTIEXPRT: no export for conference ", 0
msg_not_written db "UTIEXPRT: cannot write ", 0
msg_no_home     db "UTIEXPRT: WCHOME is not set", 13, 10, 0
msg_usage       db "UTIEXPRT: usage: UTIEXPRT N M FILE", 13, 10, 0

section .bss
source_handle   resw 1
target_handle   resw 1
stem_end        resw 1
conf_text       resb TAIL_ROOM
second_text     resb TAIL_ROOM
file_name       resb TAIL_ROOM
rc_text         resb 8
home_path       resb PATH_ROOM + 32
