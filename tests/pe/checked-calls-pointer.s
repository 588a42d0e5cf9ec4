# Code that falls into a function only a pointer names, as code does after a
# call that never returns: the function starts from nothing known, not from the
# import slot the code before it loaded into ESI.
    .text
    .globl  _DllMain@12
_DllMain@12:
    movl    $1, %eax
    ret     $12
_first:
    movl    __imp__GetTickCount@0, %esi
    call    _stop
_second:
    call    *%esi
    ret
_stop:
    ud2
    .data
    .long   _second
